// The Debian package as `make deb` builds it from this build's programs: built afresh into a
// scratch folder, unpacked, and judged by its files, its fields, its programs and lintian.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A tool of the system, found on PATH, run in the folder given.
run_result run_tool(const std::string& cwd, const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& env = {}) {
    run_options o;
    o.program = "/usr/bin/env";
    o.args = argv;
    o.cwd = cwd;
    o.env = env;
    o.timeout_seconds = 280;
    return run_program(o);
}

run_result run_program_with(const std::string& program, const std::vector<std::string>& args) {
    run_options o;
    o.program = program;
    o.args = args;
    return run_program(o);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string build_dir() {
    const char* b = std::getenv("AXT_BUILD");
    return b ? b : "build";
}

// What the install rules put into the package: the programs and help files in /usr/lib/axt,
// links in /usr/bin, the manual pages compressed, the documents and the completions.
std::set<std::string> expected_files() {
    std::set<std::string> files = {
        "usr/bin/axt", "usr/bin/axt-cli",
        "usr/lib/axt/axt", "usr/lib/axt/axt-cli", "usr/lib/axt/calibra",
        "usr/share/doc/axt/README.md", "usr/share/doc/axt/copyright",
        "usr/share/doc/axt/changelog.gz",
        "usr/share/bash-completion/completions/axt-cli",
        "usr/share/zsh/vendor-completions/_axt-cli",
        "usr/lib/udev/rules.d/60-axt-ch341.rules",
    };
    for (const auto& e : fs::directory_iterator(src_dir() + "/axt/help"))
        files.insert("usr/lib/axt/" + e.path().filename().string());
    for (const auto& e : fs::directory_iterator(src_dir() + "/doc"))
        if (e.path().extension() == ".1")
            files.insert("usr/share/man/man1/" + e.path().filename().string() + ".gz");
    return files;
}

std::set<std::string> files_under(const std::string& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory() || e.is_symlink())
            files.insert(e.path().lexically_relative(root).string());
    return files;
}

// The packages that hold the libraries a program names (its NEEDED entries), as dpkg knows them.
std::set<std::string> packages_of_libraries(const std::string& program) {
    std::set<std::string> packages;
    const run_result needed = run_tool("/", {"objdump", "-p", program});
    EXPECT_EQ(needed.status, 0) << needed.err;
    const run_result resolved = run_tool("/", {"ldd", program});
    static const std::regex needed_line("^ *NEEDED +(\\S+)$");
    for (const std::string& line : lines_of(needed.out)) {
        std::smatch m;
        if (!std::regex_match(line, m, needed_line)) continue;
        const std::regex where("\\s" + std::regex_replace(m[1].str(), std::regex("[.+]"), "\\$&") +
                               " => (\\S+)");
        std::smatch w;
        EXPECT_TRUE(std::regex_search(resolved.out, w, where)) << m[1] << " not found by ldd";
        if (w.empty()) continue;
        const std::string path = w[1];
        run_result owner = run_tool("/", {"dpkg", "-S", path});
        if (owner.status != 0) owner = run_tool("/", {"dpkg", "-S", "/usr" + path});
        EXPECT_EQ(owner.status, 0) << path << ": " << owner.err;
        const std::string package = owner.out.substr(0, owner.out.find_first_of(":,"));
        if (!package.empty()) packages.insert(package);
    }
    return packages;
}

// The package names of a Depends or Recommends field.
std::set<std::string> names_in_field(const std::string& field) {
    std::set<std::string> names;
    static const std::regex name("(^|[,|] *)([a-z0-9][a-z0-9+.-]+)");
    for (std::sregex_iterator i(field.begin(), field.end(), name), end; i != end; ++i)
        names.insert((*i)[2]);
    return names;
}

std::string field(const std::string& deb, const std::string& name) {
    const run_result r = run_tool("/", {"dpkg-deb", "-f", deb, name});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string value = r.out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

TEST(PackageDeb, HasTheLayoutTheDependenciesAndNoLintianError) {
    const temp_dir scratch;
    const run_result built = run_tool(scratch.path(), {"cpack", "-G", "DEB", "--config",
                                                       build_dir() + "/CPackConfig.cmake", "-B",
                                                       scratch.file("out")});
    ASSERT_EQ(built.status, 0) << built.out << built.err;

    // Named after the version the programs print.
    const run_result version = run_program_with("axt-cli", {"--version"});
    ASSERT_EQ(version.status, 0);
    ASSERT_TRUE(version.out.starts_with("axt-cli ")) << version.out;
    const std::string number = version.out.substr(8, version.out.size() - 9);
    const std::string deb = scratch.file("out/axt_" + number + "_amd64.deb");
    ASSERT_TRUE(fs::exists(deb)) << built.out;
    EXPECT_EQ(field(deb, "Version"), number);
    EXPECT_EQ(field(deb, "Architecture"), "amd64");

    const std::string root = scratch.file("root");
    const run_result unpacked = run_tool("/", {"dpkg-deb", "-x", deb, root});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(files_under(root), expected_files());
    for (const char* program : {"axt", "axt-cli"})
        EXPECT_EQ(fs::read_symlink(root + "/usr/bin/" + program).string(),
                  std::string("../lib/axt/") + program);
    for (const auto& e : fs::directory_iterator(root + "/usr/share/man/man1"))
        EXPECT_TRUE(read_file(e.path()).starts_with("\x1f\x8b")) << e.path() << " is not gzip";
    EXPECT_EQ(read_file(root + "/usr/share/bash-completion/completions/axt-cli"),
              read_file(src_dir() + "/completion/axt-cli.bash"));
    EXPECT_EQ(read_file(root + "/usr/share/zsh/vendor-completions/_axt-cli"),
              read_file(src_dir() + "/completion/_axt-cli"));
    // The CH341A's rule: the seat's user (uaccess) and the group plugdev, that USB device alone.
    const std::string rule = read_file(root + "/usr/lib/udev/rules.d/60-axt-ch341.rules");
    for (const char* part : {"SUBSYSTEM==\"usb\"", "ATTR{idVendor}==\"1a86\"", "ATTR{idProduct}==\"5512\"",
                             "GROUP=\"plugdev\"", "TAG+=\"uaccess\"", "MODE=\"0660\""})
        EXPECT_NE(rule.find(part), std::string::npos) << part;

    // The unpacked program runs and says the package's version.
    const run_result unpacked_version =
        run_program_with(root + "/usr/bin/axt-cli", {"--version"});
    EXPECT_EQ(unpacked_version.status, 0) << unpacked_version.err;
    EXPECT_EQ(unpacked_version.out, version.out);

    // Every library a program links to is depended on, and so is the font, which none links.
    const std::set<std::string> depends = names_in_field(field(deb, "Depends"));
    std::set<std::string> libraries;
    for (const char* program : {"axt", "axt-cli", "calibra"})
        libraries.merge(packages_of_libraries(root + "/usr/lib/axt/" + program));
    EXPECT_TRUE(libraries.count("libc6")) << "no library found";
    for (const std::string& library : libraries) EXPECT_TRUE(depends.count(library)) << library;
    EXPECT_TRUE(depends.count("fonts-dejavu-core")) << field(deb, "Depends");
    EXPECT_EQ(names_in_field(field(deb, "Recommends")), std::set<std::string>{"i2c-tools"});

    // lintian leaves files of its own in its temporary folder: it gets one that goes with it.
    const temp_dir checker_tmp;
    const run_result judged = run_tool(scratch.path(), {"lintian", "--fail-on", "error", deb},
                                       {{"TMPDIR", checker_tmp.path()}});
    std::vector<std::string> errors;
    for (const std::string& line : lines_of(judged.out))
        if (line.starts_with("E: ")) errors.push_back(line);
    EXPECT_EQ(errors, std::vector<std::string>{}) << judged.out;
    EXPECT_EQ(judged.status, 0) << judged.out << judged.err;
}

}  // namespace
