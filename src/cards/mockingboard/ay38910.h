// The AY-3-8910 sound generator: three tone generators, the noise generator, the envelope
// generator, the mixer and the logarithmic amplitudes, stepped at its clock / 8; and its bus
// protocol (BDIR, BC1 with BC2 tied high, /RESET).
#pragma once

#include <cstdint>

struct Ay38910 {
    uint8_t reg[16] = {};
    uint8_t address = 0;
    bool selected = true; // the last latched address had a high nibble of 0
    // Generators, counted in steps of the clock / 8.
    uint16_t toneCount[3] = {};
    uint8_t toneHigh = 0; // one bit a channel
    uint16_t noiseCount = 0;
    uint32_t noiseShift = 1;
    uint32_t envelopeCount = 0;
    uint8_t envelopeStep = 0; // 0-15 within the ramp
    bool envelopeUp = false, envelopeHeld = false;
    uint8_t envelopeHeldLevel = 0;
};

// The bus: BC1 and BDIR from port B's bits 0 and 1, /RESET from bit 2; `data` on DA7-DA0.
void AyBus(Ay38910& ay, uint8_t control, uint8_t data);
// What the chip drives on DA7-DA0 (the current register while reading, else $FF).
uint8_t AyDataOut(const Ay38910& ay, uint8_t control);
// Register writes as the bus makes them, and the chip's reset.
void WriteAy(Ay38910& ay, int reg, uint8_t value);
void ResetAy(Ay38910& ay);
// The envelope's level now, 0-15.
uint8_t AyEnvelopeLevel(const Ay38910& ay);
// No channel can be heard: all fixed amplitudes are 0.
bool AySilent(const Ay38910& ay);
// One step; returns the sum of the three channels' outputs, each 0 to 1 (1/sqrt(2) a level).
float StepAy(Ay38910& ay);
// `steps` steps without output (tone and envelope counters kept, for a silent chip).
void SkipAy(Ay38910& ay, int64_t steps);
