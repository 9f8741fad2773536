#include "platform/pc/pc.h"

std::string dos_program_dir() { return "./"; }
int dos_run_to_file(const std::string&, const std::string&) { return -1; }
