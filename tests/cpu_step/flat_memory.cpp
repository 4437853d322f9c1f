// The machine that cpu_step_tests runs the processor in: plain RAM and the cycle counters.
#include <atomic>
#include <cstdint>

uint8_t m.MEM[65536];
std::atomic<int32_t> LoopCycles{1};
std::atomic<int64_t> SimCycles{0};
std::atomic<int64_t> TimCycles{0};
