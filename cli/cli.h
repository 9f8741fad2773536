// axt-cli: the radio and its channel files from the shell, on the modules of axt.
//
// Each command is one row of the command table in cli.cpp: its name, its arguments for the
// usage text, the options it takes, and the function that carries it out (commands.h: the
// radio commands in radio_commands.cpp on radio.cpp, the file commands in files.cpp). Every
// message, the progress line and the exit statuses are output.h's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/output.h"

namespace cli {

// The command line once parsed: the file arguments in order and the options by name
// ("--fast" -> "", "-o" -> its value).
struct arguments {
    std::vector<std::string> files;
    std::map<std::string, std::string> options;  // --port: the last one given
    std::vector<std::string> ports;              // every --port, in order (program takes several)
    bool has(const std::string& option) const { return options.count(option) != 0; }
    const std::string& value(const std::string& option) const { return options.at(option); }
};

// The whole program: parses argv, runs the command, returns the exit status.
int run(int argc, char** argv);

}  // namespace cli
