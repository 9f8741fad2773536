#include "platform/lpt/lpt.h"

bool lpt_open(int) { return false; }
std::string lpt_error(int) { return {}; }
std::uint8_t lpt_read_data(int) { return 0; }
void lpt_write_data(int, std::uint8_t) {}
std::uint8_t lpt_read_status(int) { return 0xFF; }
void lpt_close_all() {}
void lpt_trace_enable(bool) {}
std::vector<lpt_trace_event>& lpt_trace() { static std::vector<lpt_trace_event> t; return t; }
std::uint64_t lpt_now_us() { return 0; }
void lpt_sleep_ms(unsigned) {}
