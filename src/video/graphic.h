// Video mode flags and the screen refresh.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> Graph_Text; // graphics (1) / text (0)
extern std::atomic<uint8_t> All_4Lines; // mixed (1) / full screen (0)
extern std::atomic<uint8_t> PageSwitch; // page 2 (1) / page 1 (0)
extern std::atomic<uint8_t> Lo_HiGraph; // hi-res (1) / lo-res (0)

// 0-5: how the screen is coloured (4 "Color" by default).
extern std::atomic<int32_t> DisplayModel;

// Marks the whole current text page and the whole current hi-res page for the next refresh.
void GraphicModeUpdate();
