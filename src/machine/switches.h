// Soft switches of the built-in devices, $C000-$C07F, and the game port.
#pragma once

#include <atomic>
#include <cstdint>

// Paddle timing and source.
extern int64_t JoyCycle;
extern int32_t Xaz, Yaz;
extern std::atomic<uint8_t> JoyControl; // 0 iteration, 1 time measurement
extern std::atomic<float> JoyMaximum;   // reads or cycles per full scale
extern std::atomic<uint8_t> JoyMode;    // 0 mouse, 1 joystick

// Host input written by the emulator view.
extern std::atomic<int32_t> mouseX, mouseY; // pointer in emulated pixels
extern std::atomic<int32_t> mouseB;         // button bits, bit 0 primary
extern std::atomic<float> JoyX, JoyY;       // joystick axes, 0 <= value < 1
extern std::atomic<int32_t> JoyBoutons;

// Sound sources.
extern std::atomic<uint8_t> OutSpk;
extern std::atomic<uint8_t> OutTape;

extern const int32_t CosmicNoise[32];
int32_t Noise();

// The handlers of the I/O lines $C000-$C07F. Those of the sound outputs are in
// sound/sound_switches.cpp, those of the display in video/display_switches.cpp.
uint8_t IORdKbdData(uint8_t low);
void IOWrKbdData(uint8_t low, uint8_t value);
uint8_t IORdKbdStrobe(uint8_t low);
void IOWrKbdStrobe(uint8_t low, uint8_t value);
uint8_t IORdTape(uint8_t low);
void IOWrTape(uint8_t low, uint8_t value);
uint8_t IORdSpeaker(uint8_t low);
void IOWrSpeaker(uint8_t low, uint8_t value);
uint8_t IORdUtility(uint8_t low);
void IOWrUtility(uint8_t low, uint8_t value);
uint8_t IORdGraphic(uint8_t low);
void IOWrGraphic(uint8_t low, uint8_t value);
uint8_t IORdTapeGame(uint8_t low);
void IOWrTapeGame(uint8_t low, uint8_t value);
uint8_t IORdGameStrobe(uint8_t low);
void IOWrGameStrobe(uint8_t low, uint8_t value);
uint8_t IORdTbd(uint8_t low);
void IOWrTbd(uint8_t low, uint8_t value);

void IOGraphic(uint8_t low);

// The cassette input level, $80 or $00, for $C060 (sound/tape_playback.cpp).
int32_t ReadTape();
