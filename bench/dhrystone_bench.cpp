// Dhrystones per second of calibra's workload over many loops (argument: loops, default
// 20 000 000), and the same figure in the usual VAX MIPS (1757 Dhrystones per second).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "calibra/calibra.h"
#include "calibra/dhrystone.h"

int main(int argc, char** argv) {
    const long loops = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20'000'000L;
    auto memory = std::make_unique<std::uint8_t[]>(calibra::memory_bytes);
    std::uint8_t* block = memory.get() + 0x1000 * calibra::paragraph_bytes;
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        calibra::copy_workload_block(block);
        const auto start = std::chrono::steady_clock::now();
        calibra::run_workload(block, loops);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double rate = static_cast<double>(loops) / took.count();
        if (rate > best) best = rate;
    }
    std::printf("dhrystones per second (best of 3, %ld loops)\t%.0f\t1/s\n", loops, best);
    std::printf("VAX MIPS\t%.0f\tDMIPS\n", best / 1757.0);
    std::printf("30000 loops take\t%.3f\tms\n", 30000.0 / best * 1000.0);
    return 0;
}
