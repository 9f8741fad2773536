#include "platform/kit/kit.h"

void help_system(std::string_view) {}
