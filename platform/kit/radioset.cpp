#include "platform/kit/kit.h"

radioset_handle create_radioset(const dialog_handle&, int, int, int, int, const radio_handle*,
                                int, int*) { return nullptr; }
std::uint16_t dialog_radioset(radioset_handle&) { return 0x011B; }
void remove_radioset(radioset_handle& r) { r.reset(); }
