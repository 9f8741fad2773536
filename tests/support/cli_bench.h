// A workshop bench for axt-cli: a simulated radio, the files a command is given, and the real
// axt-cli run against them with its backups, temporary files and current folder all inside a
// scratch folder of the test's own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/script_run.h"

namespace testing_support {

// A folder of its own for one test, removed with everything in it at the end.
struct scratch {
    std::string dir = make_temp_dir();
    ~scratch();
    scratch() = default;
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

struct bench {
    scratch s;
    std::string sim_options;

    // The radio holds image; options are the simulated radio's (",OPTIONS" of its port).
    explicit bench(const std::string& image, const std::string& options = "");
    std::string radio() const { return s.path("radio.bin"); }
    std::string image() const { return read_file(radio()); }
    std::string port() const;
    std::string backups() const { return s.path("data/axt/backups"); }
    std::string log() const { return s.path("state/axt/log"); }
    // A line of standard error about the bench's radio: after the program's name, its port.
    std::string on_radio(const std::string& text) const { return "axt-cli: " + port() + ": " + text; }
    // Writes a file into the scratch folder; its path.
    std::string put(const std::string& name, const std::string& bytes) const;

    // axt-cli with the arguments, on the bench's radio unless with_port is false.
    run_result cli(std::vector<std::string> args, bool with_port = true,
                   const std::map<std::string, std::string>& env = {}) const;
    // The same run's options, for a test that changes them before running (another user).
    run_options options(std::vector<std::string> args, bool with_port = true,
                        const std::map<std::string, std::string>& env = {}) const;
    std::vector<std::string> backup_files() const;  // sorted paths
};

}  // namespace testing_support
