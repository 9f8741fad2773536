// AXT.CFG, the printer port chosen in the Options menu, and the per-user folders of the
// programs (configuration and data), as the XDG base directories name them.
#pragma once

#include <string>
#include <string_view>

namespace axt {

// $VARIABLE when it holds an absolute path, else the home folder followed by fallback
// (for example ".config"); ends without a slash.
std::string user_folder(const char* variable, const char* fallback);
// The program's folder in a base folder of the user's: $VARIABLE/axt, and `below` inside it
// when that is not empty (user_folder chooses the base).
std::string program_folder_path(const char* variable, const char* fallback,
                                std::string_view below = {});
// That folder made, or checked where it exists, as make_own_folder says: every folder from
// axt/ down the user's own and closed to others, the base itself left alone. Its path, or
// empty with `error` naming the folder refused and why.
std::string make_program_folder(const char* variable, const char* fallback, std::string_view below,
                                std::string& error);

// The copy of AXT.CFG kept for the user: $XDG_CONFIG_HOME/axt/AXT.CFG.
std::string user_config_file();
// printer_port from AXT.CFG: the user's copy first, then the one beside the program; left
// as it was when neither names a port.
void load_printer_port();
// AXT.CFG beside the program when that can be written (an installed program's folder
// cannot), else the user's copy; the user's copy is also kept up to date when it exists,
// since it is read first. A file that cannot be written is passed over silently.
void save_printer_port();

}  // namespace axt
