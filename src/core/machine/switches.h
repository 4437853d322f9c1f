// Soft switches of the built-in devices, $C000-$C07F, and the game port.
#pragma once

#include <atomic>
#include <cstdint>

struct Machine;

// The game port: paddle timing and source, and the host input that feeds it.
struct GamePort {
    int64_t JoyCycle = 0;
    int32_t Xaz = 0, Yaz = 0;
    std::atomic<uint8_t> JoyControl{0};    // 0 iteration, 1 time measurement
    std::atomic<float> JoyMaximum{256.0f}; // reads or cycles per full scale
    enum Source : uint8_t { Mouse, Joystick, Unplugged };
    std::atomic<uint8_t> JoyMode{Mouse}; // what feeds the port
    // Host input written by the emulator view.
    std::atomic<int32_t> mouseX{0}, mouseY{0}; // pointer in emulated pixels
    std::atomic<int32_t> mouseB{0};            // button bits, bit 0 primary
    std::atomic<float> JoyX{0}, JoyY{0};       // joystick axes, 0 <= value < 1
    std::atomic<int32_t> JoyButtons{0};
};

// The handlers of the I/O lines $C000-$C07F. Those of the sound outputs are in
// sound/sound_switches.cpp, those of the display in video/display_switches.cpp.
uint8_t IORdKbdData(Machine& m, uint8_t low);
void IOWrKbdData(Machine& m, uint8_t low, uint8_t value);
uint8_t IORdKbdStrobe(Machine& m, uint8_t low);
void IOWrKbdStrobe(Machine& m, uint8_t low, uint8_t value);
uint8_t IORdTape(Machine& m, uint8_t low);
void IOWrTape(Machine& m, uint8_t low, uint8_t value);
uint8_t IORdSpeaker(Machine& m, uint8_t low);
void IOWrSpeaker(Machine& m, uint8_t low, uint8_t value);
uint8_t IORdUtility(Machine& m, uint8_t low);
void IOWrUtility(Machine& m, uint8_t low, uint8_t value);
uint8_t IORdGraphic(Machine& m, uint8_t low);
void IOWrGraphic(Machine& m, uint8_t low, uint8_t value);
uint8_t IORdTapeGame(Machine& m, uint8_t low);
void IOWrTapeGame(Machine& m, uint8_t low, uint8_t value);
uint8_t IORdGameStrobe(Machine& m, uint8_t low);
void IOWrGameStrobe(Machine& m, uint8_t low, uint8_t value);

void IOGraphic(Machine& m, uint8_t low);

// The cassette input level, $80 or $00, for $C060 (sound/tape_playback.cpp).
int32_t ReadTape(Machine& m);
