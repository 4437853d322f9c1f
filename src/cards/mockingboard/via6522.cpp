/*
 * Keeps two timers and two ports that are brought up to date on demand: the state holds the cycle
 * it was last run to, and a register access first runs the timers to its own cycle, so that
 * elapsed time is counted under the old mode and latches. Time-outs set flags, which masked by the
 * enable bits form the interrupt output. The cycle of the next interrupt is computed ahead from
 * the same counter rules, so the prediction and the running code must change together.
 */
#include "cards/mockingboard/via6522.h"

#include <algorithm>

namespace {

constexpr uint8_t FlagT1 = 0x40, FlagT2 = 0x20, FlagCB = 0x18, FlagSR = 0x04, FlagCA = 0x03;

bool FreeRun(const Via6522& via) {
    return via.acr & 0x40;
}
bool T2Counts(const Via6522& via) {
    return via.acr & 0x20; // counts PB6 pulses, which nothing drives on this card
}

// A one-shot counter: down by one a cycle through $FFFF; true when it passes 0 while armed.
bool RunOneShot(int32_t& counter, bool& armed, int64_t cycles) {
    // A counter at N fires after N + 1 cycles, as it goes from 0 to $FFFF. It then counts on
    // disarmed, so one load gives one time-out.
    bool fired = armed && cycles > counter;
    if (fired) armed = false;
    counter = static_cast<int32_t>((counter - cycles) & 0xFFFF);
    return fired;
}

// T1 in free-run mode: returns the number of time-outs.
int64_t RunFreeRun(int32_t& counter, int32_t latch, int64_t cycles) {
    // -1 is the extra cycle between a time-out and the reload, which itself uses up one cycle.
    if (counter == -1) {
        counter = latch;
        cycles--;
    }
    if (cycles <= counter) {
        counter = static_cast<int32_t>(counter - cycles);
        return 0;
    }
    cycles -= counter + 1; // at -1: the first time-out
    // The latch value down to 0 and then -1 make latch + 2 cycles. With counter 3, latch 10 and 20
    // cycles, the first time-out leaves 16: one more period of 12, two time-outs in all, and the
    // remaining 4 cycles put the counter at 7.
    int64_t period = latch + 2;
    int64_t fires = 1 + cycles / period;
    cycles %= period;
    counter = cycles == 0 ? -1 : static_cast<int32_t>(latch - (cycles - 1));
    return fires;
}

} // namespace

void RunVia(Via6522& via, int64_t cycle) {
    int64_t cycles = cycle - via.at;
    if (cycles <= 0) return;
    via.at = cycle;
    if (FreeRun(via)) {
        int64_t fires = RunFreeRun(via.t1, via.t1Latch, cycles);
        if (fires) via.ifr |= FlagT1;
        // Each time-out flips PB7, so an even number leaves it as it was.
        if (fires & 1) via.pb7 = !via.pb7;
    } else if (RunOneShot(via.t1, via.t1Armed, cycles)) {
        via.ifr |= FlagT1;
        via.pb7 = true;
    }
    if (!T2Counts(via) && RunOneShot(via.t2, via.t2Armed, cycles)) via.ifr |= FlagT2;
}

uint8_t PortAPins(const Via6522& via) {
    // Bits set as inputs read as 1 here.
    return static_cast<uint8_t>((via.ora & via.ddra) | ~via.ddra);
}

uint8_t PortBPins(const Via6522& via) {
    auto pins = static_cast<uint8_t>((via.orb & via.ddrb) | ~via.ddrb);
    // With this ACR bit set the timer's output replaces PB7, whatever the data direction bit says.
    if (via.acr & 0x80) pins = static_cast<uint8_t>((pins & 0x7F) | (via.pb7 ? 0x80 : 0));
    return pins;
}

bool ViaIrq(const Via6522& via) {
    return via.ifr & via.ier & 0x7F;
}

int64_t ViaNextIrq(const Via6522& via) {
    int64_t next = INT64_MAX;
    // A flag already set cannot raise the line anew, so that timer is left out; INT64_MAX means
    // nothing is due. With the chip run to cycle 1000 and an armed one-shot at 11, the result is
    // 1012, where RunOneShot first sees more cycles than the counter.
    if ((via.ier & FlagT1) && !(via.ifr & FlagT1)) {
        if (FreeRun(via))
            next = via.at + (via.t1 == -1 ? via.t1Latch + 2 : via.t1 + 1);
        else if (via.t1Armed)
            next = via.at + via.t1 + 1;
    }
    if ((via.ier & FlagT2) && !(via.ifr & FlagT2) && via.t2Armed && !T2Counts(via))
        next = std::min(next, via.at + via.t2 + 1);
    return next;
}

uint8_t ReadVia(Via6522& via, int64_t cycle, int reg, uint8_t portAInput) {
    RunVia(via, cycle);
    auto ira = static_cast<uint8_t>((via.ora & via.ddra) | (portAInput & ~via.ddra));
    // The mask turns the free-run -1 into the $FFFF a program reads.
    auto counter = [](int32_t value) { return static_cast<uint16_t>(value & 0xFFFF); };
    switch (reg & 15) {
    case 0: via.ifr &= ~FlagCB; return PortBPins(via);
    case 1: via.ifr &= ~FlagCA; return ira;
    case 2: return via.ddrb;
    case 3: return via.ddra;
    // Reading the low byte acknowledges the time-out; reading the high byte does not.
    case 4: via.ifr &= ~FlagT1; return static_cast<uint8_t>(counter(via.t1));
    case 5: return static_cast<uint8_t>(counter(via.t1) >> 8);
    case 6: return static_cast<uint8_t>(via.t1Latch);
    case 7: return static_cast<uint8_t>(via.t1Latch >> 8);
    case 8: via.ifr &= ~FlagT2; return static_cast<uint8_t>(counter(via.t2));
    case 9: return static_cast<uint8_t>(counter(via.t2) >> 8);
    case 10: via.ifr &= ~FlagSR; return via.sr;
    case 11: return via.acr;
    case 12: return via.pcr;
    case 13: return static_cast<uint8_t>(via.ifr | (ViaIrq(via) ? 0x80 : 0));
    case 14: return static_cast<uint8_t>(via.ier | 0x80);
    // Register 15 is port A without clearing the CA flags.
    default: return ira;
    }
}

void WriteVia(Via6522& via, int64_t cycle, int reg, uint8_t value) {
    RunVia(via, cycle);
    switch (reg & 15) {
    case 0:
        via.orb = value;
        via.ifr &= ~FlagCB;
        break;
    case 1:
        via.ora = value;
        via.ifr &= ~FlagCA;
        break;
    case 2: via.ddrb = value; break;
    case 3: via.ddra = value; break;
    case 4:
    // Only the latch changes, so a running count is not disturbed; free-run mode takes the new
    // value at its next reload.
    case 6: via.t1Latch = static_cast<uint16_t>((via.t1Latch & 0xFF00) | value); break;
    case 5:
        via.t1Latch = static_cast<uint16_t>((via.t1Latch & 0x00FF) | value << 8);
        // The added 1 puts the first time-out latch + 2 cycles after the write, the same as a
        // free-run period.
        via.t1 = via.t1Latch + 1;
        via.t1Armed = true;
        via.ifr &= ~FlagT1;
        if (via.acr & 0x80) via.pb7 = false;
        break;
    case 7: via.t1Latch = static_cast<uint16_t>((via.t1Latch & 0x00FF) | value << 8); break;
    case 8: via.t2LatchLow = value; break;
    case 9:
        // While T2 counts pulses RunVia leaves it alone, so it is loaded without the extra cycle.
        via.t2 = (value << 8 | via.t2LatchLow) + (T2Counts(via) ? 0 : 1);
        via.t2Armed = true;
        via.ifr &= ~FlagT2;
        break;
    case 10:
        via.sr = value;
        via.ifr &= ~FlagSR;
        break;
    case 11:
        via.acr = value;
        // One-shot mode has no -1 state: left there, an armed timer would fire on the next cycle.
        // $FFFF is the same 16-bit value.
        if (!FreeRun(via) && via.t1 == -1) via.t1 = 0xFFFF;
        break;
    case 12: via.pcr = value; break;
    // Ones in the value clear their flags; zeros leave them.
    case 13: via.ifr &= static_cast<uint8_t>(~value & 0x7F); break;
    case 14:
        if (value & 0x80)
            via.ier |= value & 0x7F;
        else
            via.ier &= static_cast<uint8_t>(~value & 0x7F);
        break;
    default: via.ora = value; break;
    }
}

void ResetVia(Via6522& via) {
    // The timers, their latches and the shift register keep their values, and the timers go on
    // counting. With the direction registers at 0, the port pins read as 1.
    via.ora = via.orb = via.ddra = via.ddrb = via.acr = via.pcr = via.ifr = via.ier = 0;
}
