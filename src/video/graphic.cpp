#include "video/graphic.h"

#include <cstring>

#include "machine/bus.h"

std::atomic<uint8_t> Graph_Text{0};
std::atomic<uint8_t> All_4Lines{0};
std::atomic<uint8_t> PageSwitch{0};
std::atomic<uint8_t> Lo_HiGraph{0};
std::atomic<int32_t> DisplayModel{4};

void GraphicModeUpdate() {
    bool page2 = PageSwitch.load(std::memory_order_relaxed);
    std::memset(RefMem + (page2 ? 0x0800 : 0x0400), 1, 0x400);
    std::memset(RefMem + (page2 ? 0x4000 : 0x2000), 1, 0x2000);
}
