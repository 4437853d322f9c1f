/*
 * Emulates the sound chip in steps of 8 clocks, with all its state in the Ay38910 that the caller
 * passes in. AyBus turns the port levels into a reset, an address latch or a register write;
 * StepAy advances the generators by one step and mixes a sample, while SkipAy advances them by
 * many steps without one. Periods are worked out from the registers at each use, so the caller
 * must run the chip up to the present before it changes a register.
 */
#include "cards/mockingboard/ay38910.h"


namespace {

constexpr int Envelope = 13;

int TonePeriod(const Ay38910& ay, int channel) {
    int period = ay.reg[2 * channel] | (ay.reg[2 * channel + 1] & 0x0F) << 8;
    return period ? period : 1; // 0 acts as 1
}
int NoisePeriod(const Ay38910& ay) {
    int period = ay.reg[6] & 0x1F;
    return 2 * (period ? period : 1); // the noise shifts at the clock / (16 NP)
}
// The doubled period reaches 131070, too large for 16 bits.
uint32_t EnvelopePeriod(const Ay38910& ay) {
    uint32_t period = ay.reg[11] | ay.reg[12] << 8;
    return 2 * (period ? period : 1); // a level lasts 16 EP clocks
}

// Levels 0-15 as amplitudes: 3 dB a step, 0 silent.
struct VolumeTable {
    float level[16];
    // 2^((i - 15) / 2): a power of two, times the square root of 1/2 for odd steps.
    constexpr VolumeTable() : level() {
        for (int i = 1; i < 16; i++) {
            // Level 12 is three steps below the top: 0.7071 for the odd step, halved once, gives
            // 0.3536.
            double amplitude = (15 - i) % 2 ? 0.70710678118654752440 : 1.0;
            for (int halvings = (15 - i) / 2; halvings > 0; halvings--)
                amplitude /= 2;
            level[i] = static_cast<float>(amplitude);
        }
    }
};
constexpr VolumeTable VolumeLevels;
const VolumeTable& Volumes() {
    return VolumeLevels;
}

// The envelope `levels` levels on: a shape without CONT, or with HOLD, holds after its first
// ramp; ALT turns the direction at each ramp's end.
void AdvanceEnvelope(Ay38910& ay, int64_t levels) {
    int64_t position = ay.envelopeStep + levels;
    ay.envelopeStep = static_cast<uint8_t>(position % 16);
    if (position < 16) return;
    uint8_t shape = ay.reg[Envelope];
    bool cont = shape & 8, alternate = shape & 2, hold = shape & 1;
    if (!cont || hold) {
        ay.envelopeHeld = true;
        // Holding shapes never flip envelopeUp, so it is still the starting direction: shape 13
        // (up) holds 15, shape 15 (up, ALT) holds 0. Without CONT the level is 0.
        ay.envelopeHeldLevel = cont && (ay.envelopeUp != alternate) ? 15 : 0;
    } else if (alternate && (position / 16) % 2) {
        // Only an odd number of ramp ends changes the direction: position 40 has passed two, so it
        // stays, at step 8.
        ay.envelopeUp = !ay.envelopeUp;
    }
}

void StepEnvelope(Ay38910& ay) {
    // With >=, a count already past a newly shortened period ends at the next step.
    if (ay.envelopeHeld || ++ay.envelopeCount < EnvelopePeriod(ay)) return;
    ay.envelopeCount = 0;
    AdvanceEnvelope(ay, 1);
}

} // namespace

void ResetAy(Ay38910& ay) {
    ay = Ay38910{};
}

void WriteAy(Ay38910& ay, int reg, uint8_t value) {
    ay.reg[reg & 15] = value;
    if ((reg & 15) == Envelope) {
        // Even rewriting the same shape restarts the ramp and releases a held level.
        ay.envelopeStep = 0;
        ay.envelopeCount = 0;
        ay.envelopeUp = value & 4;
        ay.envelopeHeld = false;
    }
}

void AyBus(Ay38910& ay, uint8_t control, uint8_t data) {
    if (!(control & 4)) {
        ResetAy(ay);
        return;
    }
    switch (control & 3) {
    case 2:
        if (ay.selected) WriteAy(ay, ay.address, data);
        break;
    case 3:
        // An address such as $1D deselects the chip: writes are dropped and reads give $FF until a
        // valid one is latched.
        ay.selected = (data & 0xF0) == 0;
        ay.address = data & 0x0F;
        break;
    default: break; // inactive, or a read (see AyDataOut)
    }
}

uint8_t AyDataOut(const Ay38910& ay, uint8_t control) {
    bool reading = (control & 7) == 5;
    return reading && ay.selected ? ay.reg[ay.address] : 0xFF;
}

uint8_t AyEnvelopeLevel(const Ay38910& ay) {
    if (ay.envelopeHeld) return ay.envelopeHeldLevel;
    return ay.envelopeUp ? ay.envelopeStep : static_cast<uint8_t>(15 - ay.envelopeStep);
}

bool AySilent(const Ay38910& ay) {
    // The mask includes bit 4, so a channel following the envelope counts as audible even at level
    // 0.
    return !(ay.reg[8] & 0x1F) && !(ay.reg[9] & 0x1F) && !(ay.reg[10] & 0x1F);
}

float StepAy(Ay38910& ay) {
    for (int channel = 0; channel < 3; channel++)
        if (++ay.toneCount[channel] >= TonePeriod(ay, channel)) {
            ay.toneCount[channel] = 0;
            ay.toneHigh ^= static_cast<uint8_t>(1 << channel);
        }
    if (++ay.noiseCount >= NoisePeriod(ay)) {
        ay.noiseCount = 0;
        // 17 bits, fed back from bits 0 and 3
        ay.noiseShift = (ay.noiseShift >> 1) | (((ay.noiseShift ^ (ay.noiseShift >> 3)) & 1) << 16);
    }
    StepEnvelope(ay);
    uint8_t mixer = ay.reg[7];
    uint8_t noise = (ay.noiseShift & 1) ? 7 : 0;
    // A set mixer bit forces its tone or noise input high; with both set the channel stays on at
    // its amplitude.
    auto on = static_cast<uint8_t>((ay.toneHigh | mixer) & (noise | mixer >> 3) & 7);
    const float* volume = Volumes().level;
    float sum = 0;
    for (int channel = 0; channel < 3; channel++) {
        if (!(on >> channel & 1)) continue;
        uint8_t amplitude = ay.reg[8 + channel];
        sum += volume[amplitude & 0x10 ? AyEnvelopeLevel(ay) : amplitude & 0x0F];
    }
    return sum;
}

void SkipAy(Ay38910& ay, int64_t steps) {
    for (int channel = 0; channel < 3; channel++) {
        int period = TonePeriod(ay, channel);
        int64_t total = ay.toneCount[channel] + steps;
        // With period 100, count 30 and 290 steps, the total of 320 makes three toggles, so the
        // output flips and 20 remains.
        if ((total / period) & 1) ay.toneHigh ^= static_cast<uint8_t>(1 << channel);
        ay.toneCount[channel] = static_cast<uint16_t>(total % period);
    }
    // The shift register itself stays put, so the noise resumes from the same bits.
    ay.noiseCount = static_cast<uint16_t>((ay.noiseCount + steps) % NoisePeriod(ay));
    if (!ay.envelopeHeld) {
        uint32_t period = EnvelopePeriod(ay);
        int64_t total = ay.envelopeCount + steps;
        ay.envelopeCount = static_cast<uint32_t>(total % period);
        AdvanceEnvelope(ay, total / period);
    }
}
