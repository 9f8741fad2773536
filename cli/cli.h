// axt-cli: the radio and its channel files from the shell, on the modules of axt.
//
// Each command is one row of the command table in cli.cpp: its name, its arguments for the
// usage text, the options it takes, and the function that carries it out.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cli {

// Exit statuses, as the manual page lists them.
enum exit_status : int {
    exit_ok = 0,
    exit_differs = 1,      // verify found differences
    exit_usage = 2,
    exit_file = 3,         // a file cannot be read, parsed or written
    exit_no_radio = 4,     // the port is not available or the radio does not respond
    exit_transfer = 5,     // a transfer failed on the way
    exit_capacity = 6,     // the table does not fit the radio
    exit_interrupted = 130,
};

// The command line once parsed: the file arguments in order and the options by name
// ("--fast" -> "", "-o" -> its value).
struct arguments {
    std::vector<std::string> files;
    std::map<std::string, std::string> options;
    bool has(const std::string& option) const { return options.count(option) != 0; }
    const std::string& value(const std::string& option) const { return options.at(option); }
};

// The whole program: parses argv, runs the command, returns the exit status.
int run(int argc, char** argv);

}  // namespace cli
