#include "platform/kit/kit.h"

#include <cstdlib>

int confirmation_panel(int, std::string_view) { return 0; }
void error_panel(std::string_view) {}
void cerror_panel() {}
void pcua_assertfail(const char*, const char*, int) { std::abort(); }
