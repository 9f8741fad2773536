#include "platform/kit/kit.h"

string_handle create_string(const dialog_handle&, int, int, int, char*, int, history_record*,
                            void (*)()) { return nullptr; }
void put_string(const string_handle&) {}
std::uint16_t dialog_string(string_handle&) { return 0x011B; }
void remove_string(string_handle& s) { s.reset(); }
