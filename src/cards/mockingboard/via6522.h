// The 6522 versatile interface adapter: ports A and B with their direction registers, the two
// timers, the shift register as a plain register, the interrupt flags and enables. It is run to
// the processor's cycle at each access: its counters are worked out from the cycles elapsed.
#pragma once

#include <cstdint>

struct Via6522 {
    uint8_t ora = 0, orb = 0, ddra = 0, ddrb = 0, sr = 0, acr = 0, pcr = 0, ifr = 0, ier = 0;
    uint16_t t1Latch = 0xFFFF;
    uint8_t t2LatchLow = 0xFF;
    // The counters at cycle `at`. A write of the high byte leaves N + 1 at its cycle, so that the
    // next cycle reads N; T1 is -1 in free-run mode for the cycle after 0 (read as $FFFF), before
    // it reloads, so the interrupts come N + 2 cycles apart.
    int32_t t1 = 0xFFFF, t2 = 0xFFFF;
    bool t1Armed = false, t2Armed = false; // the one-shot time-out has not come yet
    bool pb7 = true;                       // the T1 output on PB7
    int64_t at = 0;
};

// Counters and flags to `cycle` (earlier cycles change nothing).
void RunVia(Via6522& via, int64_t cycle);
// Register reg (0-15) at `cycle`; portAInput is what drives port A's input pins.
uint8_t ReadVia(Via6522& via, int64_t cycle, int reg, uint8_t portAInput);
void WriteVia(Via6522& via, int64_t cycle, int reg, uint8_t value);
// The RES line: ports, flags, enables and controls cleared; timers untouched.
void ResetVia(Via6522& via);
// The levels of the port pins: outputs as their registers, inputs pulled high.
uint8_t PortAPins(const Via6522& via);
uint8_t PortBPins(const Via6522& via);
// The IRQ output (active when an enabled flag is set), and the cycle at which it goes active
// by a time-out if nothing is written before (INT64_MAX never).
bool ViaIrq(const Via6522& via);
int64_t ViaNextIrq(const Via6522& via);
