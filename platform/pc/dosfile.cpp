#include "platform/pc/pc.h"

bool dos_text_reader::open(const std::string&) { return false; }
bool dos_text_reader::gets(char*, int) { return false; }
int dos_text_reader::read(char*, int) { return 0; }
dos_text_writer::~dos_text_writer() = default;
bool dos_text_writer::open(const std::string&) { return false; }
void dos_text_writer::write(std::string_view) {}
bool dos_text_writer::commit() { return false; }
std::string dos_resolve(const std::string& name) { return name; }
bool dos_exists(const std::string&) { return false; }
bool dos_is_directory(const std::string&) { return false; }
std::vector<dos_dir_entry> dos_find(const std::string&, const std::string&) { return {}; }
bool dos_match(std::string_view, std::string_view) { return false; }
std::string dos_getcwd() { return "/"; }
bool dos_chdir(const std::string&) { return false; }
