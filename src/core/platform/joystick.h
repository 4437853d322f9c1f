// The first host joystick, through SDL: axes as signed 16-bit values and button bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _SDL_Joystick;

namespace platform {

class Joystick {
  public:
    Joystick();
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    int CountDevices() const;
    std::string DeviceName(int index) const;
    // 0 when the device is open.
    int Open(int index);
    bool IsOpen() const { return device_ != nullptr; }

    // Reads the current state of the open device.
    void Update();
    int CountAxes() const;
    // One value per axis, -32768..32767.
    std::vector<int16_t> AxisValues() const;
    // Bit n set while button n is down.
    uint32_t ButtonValues() const;

  private:
    bool initialised_ = false;
    _SDL_Joystick* device_ = nullptr;
};

} // namespace platform
