/*
 * Wraps SDL's joystick subsystem around one device handle. The constructor starts the subsystem,
 * Open takes a device, Update refreshes its state, and the axis and button readers return that
 * state. Without a subsystem or an open device they give zeros, an empty name or an empty list.
 */
#include "core/platform/joystick.h"

#include <SDL.h>

namespace platform {

Joystick::Joystick() {
    // SDL would take SIGTERM and SIGINT for an event queue nobody reads: the program has its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    initialised_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

Joystick::~Joystick() {
    if (device_) SDL_JoystickClose(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int Joystick::CountDevices() const {
    if (!initialised_) return 0;
    int count = SDL_NumJoysticks();
    return count > 0 ? count : 0;
}

std::string Joystick::DeviceName(int index) const {
    const char* name = initialised_ ? SDL_JoystickNameForIndex(index) : nullptr;
    return name ? name : "";
}

int Joystick::Open(int index) {
    // A second Open while a device is held fails, so the handle already held is not lost.
    if (!initialised_ || device_) return 1;
    device_ = SDL_JoystickOpen(index);
    return device_ ? 0 : 1;
}

void Joystick::Update() {
    if (device_) SDL_JoystickUpdate();
}

int Joystick::CountAxes() const {
    int count = device_ ? SDL_JoystickNumAxes(device_) : 0;
    return count > 0 ? count : 0;
}

std::vector<int16_t> Joystick::AxisValues() const {
    std::vector<int16_t> values(CountAxes());
    for (size_t i = 0; i < values.size(); i++)
        values[i] = SDL_JoystickGetAxis(device_, static_cast<int>(i));
    return values;
}

uint32_t Joystick::ButtonValues() const {
    uint32_t bits = 0;
    int count = device_ ? SDL_JoystickNumButtons(device_) : 0;
    // Buttons from 32 up are dropped: the result has 32 bits, and a longer shift would be
    // undefined.
    for (int i = 0; i < count && i < 32; i++)
        if (SDL_JoystickGetButton(device_, i)) bits |= 1u << i;
    return bits;
}

} // namespace platform
