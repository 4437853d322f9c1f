// The Disk II drives.
#pragma once

#include <cstdint>

class SDrive {
  public:
    uint8_t MotorOn = 0;      // spindle motor on
    uint8_t MotorChanged = 0; // the panel has to show a new motor state
};

extern SDrive Drive1, Drive2;
