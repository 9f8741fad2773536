// One program at a time on a port. Internal to the radio link: every back end that opens a
// device or an image calls it on the descriptor its port object keeps.
#pragma once

#include <string>

// Holds what fd opened for this program alone, for as long as fd stays open (an advisory
// lock the other instances of the program respect; the kernel drops it when the program
// ends). False, with error "PATH: in use by another program", when another program holds it.
bool link_hold_exclusively(int fd, const std::string& path, std::string& error);
// The same, with error in_use when another program holds it.
bool link_hold_exclusively(int fd, const std::string& path, const std::string& in_use,
                          std::string& error);

// The reason given when another program holds the port.
std::string link_in_use_reason(const std::string& path);
