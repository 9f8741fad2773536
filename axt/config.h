// AXT.CFG, the printer port chosen in the Options menu, and the per-user folders of the
// programs (configuration and data), as the XDG base directories name them.
#pragma once

#include <string>

namespace axt {

// $VARIABLE when it holds an absolute path, else the home folder followed by fallback
// (for example ".config"); ends without a slash.
std::string user_folder(const char* variable, const char* fallback);
// Every missing folder of the path made 0700; false when it is not a folder at the end.
bool make_private_folders(const std::string& path);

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
