// Runs the real axt for the shell tests: a private program directory per test (so AXT.CFG
// can be written and read without two tests meeting), no printer ports unless asked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/script_run.h"

namespace main_shell {

// A fresh folder holding the programs and help files of the program directory, ending "/";
// made inside under when that is given.
std::string private_program_dir(const std::string& under = "");

struct axt_run {
    std::string keys{};
    std::vector<std::string> args{};
    std::string program_dir{};  // empty: a new private one
    std::string cwd{};          // empty: a new temporary folder
    std::map<std::string, std::string> env{};
};

testing_support::run_result run_axt(axt_run run);

// A new folder holding club.txt, a small channel file of three filled channels (000, 001
// and 005).
std::string club_folder();
constexpr const char* club_000 = "  000   │ 145.5000  │  00.0000 │ None  │ None ";
constexpr const char* club_001 = "  001   │ 145.6250  │ -00.6000 │ Tone  │  88.5";
constexpr const char* blank_000 = "  000   │           │          │       │      ";
constexpr const char* blank_001 = "  001   │           │          │       │      ";

// The attribute whose foreground and background colours are those of c exchanged.
std::uint8_t exchanged(std::uint8_t c);

constexpr const char* farewell = "Thank-you for using Orlune products!\n";
constexpr const char* not_saved = "Channel Table Not Saved.  Are You Sure?";

}  // namespace main_shell
