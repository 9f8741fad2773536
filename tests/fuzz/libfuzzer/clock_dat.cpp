// clock.dat, calibra's report: whatever it holds, the bus wait it gives is at least one pass
// and no more than the largest ratio a report can carry allows.
#include <cstdint>
#include <string>

#include "axt/axt.h"
#include "axt/main.h"
#include "tests/fuzz/libfuzzer/scratch.h"

static const std::string report_path = scratch_folder() + "clock.dat";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    put_file(report_path, data, size);
    axt::delay_time = 0;
    const axt::clock_report read = axt::calibrate_from_report(report_path);
    if (read == axt::clock_report::not_open) __builtin_trap();
    // 5761: the largest ratio, 6910.00, times 20 / 23.99, rounded up.
    if (read == axt::clock_report::read && (axt::delay_time < 1 || axt::delay_time > 5761))
        __builtin_trap();
    return 0;
}
