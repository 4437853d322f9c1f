// The user's disk settings, machine-wide whichever cards are in the slots (kept in the settings
// file).
#pragma once

#include <atomic>
#include <cstdint>

struct DiskSettings {
    // Turbodisk: the processor runs unpaced while a disk turns, and disk accesses pull the
    // pacing counter back.
    std::atomic<uint8_t> turbo{1};
    int32_t sectorOrder = 0; // of the DSK images loaded from now on: 0 DOS, 1 ProDOS
};
