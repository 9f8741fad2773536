/*
 * Sets up a scratch folder with a radio image and runs axt-cli against it. The constructor lays
 * out the folder, options() turns arguments into a complete run description, and cli() hands that
 * to run_program. Paths given to the program derive from the one scratch member, whose destructor
 * removes the tree.
 */
#include "tests/support/cli_bench.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace testing_support {

scratch::~scratch() {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the test program.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

bench::bench(const std::string& image, const std::string& options) : sim_options(options) {
    write_file(radio(), image);
    fs::create_directory(s.path("tmp"));
    fs::create_directory(s.path("work"));
}

std::string bench::port() const {
    return "sim:" + radio() + (sim_options.empty() ? "" : "," + sim_options);
}

std::string bench::put(const std::string& name, const std::string& bytes) const {
    write_file(s.path(name), bytes);
    return s.path(name);
}

run_result bench::cli(std::vector<std::string> args, bool with_port,
                      const std::map<std::string, std::string>& env) const {
    return run_program(options(std::move(args), with_port, env));
}

run_options bench::options(std::vector<std::string> args, bool with_port,
                           const std::map<std::string, std::string>& env) const {
    run_options o;
    o.program = "axt-cli";
    // The port goes in front of the caller's arguments.
    if (with_port) args.insert(args.begin(), {"--port", port()});
    o.args = args;
    o.cwd = s.path("work");
    o.env["AXT_TEST_CLOCK"] = "1";
    o.env["AXT_LPT1"] = "none";
    o.env["AXT_LPT2"] = "none";
    o.env["AXT_LPT3"] = "none";
    o.env["XDG_DATA_HOME"] = s.path("data");
    o.env["XDG_CONFIG_HOME"] = s.path("config");
    o.env["XDG_STATE_HOME"] = s.path("state");
    o.env["TMPDIR"] = s.path("tmp");
    // Applied last, so a test's own value replaces any default above.
    for (const auto& [k, v] : env) o.env[k] = v;
    return o;
}

std::vector<std::string> bench::backup_files() const {
    std::vector<std::string> names;
    // Iterating a folder that does not exist would throw, so no folder counts as no backups.
    if (!fs::exists(backups())) return names;
    for (const auto& e : fs::directory_iterator(backups())) names.push_back(e.path().string());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
