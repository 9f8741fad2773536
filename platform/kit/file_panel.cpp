#include "platform/kit/kit.h"

std::uint16_t file_panel(const char*, int, char*, char*, history_record*, int, const char*) {
    return 0x011B;
}
