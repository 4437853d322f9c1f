#include "cards/mockingboard/mockingboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cards/mockingboard/resampler.h"
#include "core/machine/bus.h"
#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"

namespace {

constexpr int CyclesPerStep = 8;       // the AY steps at its clock / 8, the clock the processor's
constexpr float Gain = 0.2f;           // of one chip's three channels, each 0 to 1
constexpr int64_t MostSteps = 1 << 16; // the most a catch-up plays (a slice has 250)

struct Chip {
    Via6522 via;
    Ay38910 ay;
};

// The state as bytes: the chips' fields one after the other, little-endian as the host is.
template <typename Visit> void Fields(Chip& chip, Visit visit) {
    Via6522& v = chip.via;
    for (uint8_t* byte :
         {&v.ora, &v.orb, &v.ddra, &v.ddrb, &v.sr, &v.acr, &v.pcr, &v.ifr, &v.ier, &v.t2LatchLow})
        visit(*byte);
    visit(v.t1Latch);
    visit(v.t1);
    visit(v.t2);
    visit(v.t1Armed);
    visit(v.t2Armed);
    visit(v.pb7);
    visit(v.at);
    Ay38910& a = chip.ay;
    for (uint8_t& byte : a.reg)
        visit(byte);
    visit(a.address);
    visit(a.selected);
    for (uint16_t& count : a.toneCount)
        visit(count);
    visit(a.toneHigh);
    visit(a.noiseCount);
    visit(a.noiseShift);
    visit(a.envelopeCount);
    visit(a.envelopeStep);
    visit(a.envelopeUp);
    visit(a.envelopeHeld);
    visit(a.envelopeHeldLevel);
}

template <typename T> void Put(std::vector<uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}
template <typename T> bool Get(const std::vector<uint8_t>& in, size_t& at, T& value) {
    if (in.size() - at < sizeof value) return false;
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}
bool Get(const std::vector<uint8_t>& in, size_t& at, bool& value) {
    uint8_t byte = 0;
    if (!Get(in, at, byte) || byte > 1) return false;
    value = byte;
    return true;
}

// Values the chips can hold.
bool Plausible(const Chip& chip) {
    const Via6522& v = chip.via;
    const Ay38910& a = chip.ay;
    return v.t1 >= -1 && v.t1 <= 0x10000 && v.t2 >= 0 && v.t2 <= 0x10000 && a.address < 16 &&
           a.envelopeStep < 16 && a.envelopeHeldLevel < 16 && a.noiseShift != 0 &&
           a.noiseShift < (1u << 17) && a.toneHigh < 8;
}

class Mockingboard : public Card {
  public:
    const char* Name() const override { return "mockingboard"; }
    uint8_t ReadIO(Machine& m, uint8_t) override { return FloatingBus(m); }
    void WriteIO(Machine&, uint8_t, uint8_t) override {}
    bool SlotPageIO() const override { return true; }
    bool HasSound() const override { return true; }

    uint8_t ReadSlotPage(Machine& m, uint8_t low) override {
        Chip& chip = chips_[low >> 7];
        uint8_t control = PortBPins(chip.via) & 7;
        uint8_t value = ReadVia(chip.via, CurrentCycles(m), low & 15, AyDataOut(chip.ay, control));
        DriveIrq(m);
        return value;
    }

    void WriteSlotPage(Machine& m, uint8_t low, uint8_t value) override {
        int64_t now = CurrentCycles(m);
        Chip& chip = chips_[low >> 7];
        int reg = low & 15;
        bool bus = reg <= 3 || reg == 15;
        if (bus) RunChips(m, now); // the sound so far, before a register changes
        WriteVia(chip.via, now, reg, value);
        if (bus) AyBus(chip.ay, PortBPins(chip.via), PortAPins(chip.via));
        DriveIrq(m);
    }

    // The Reset key reaches the 6522s' RES, not the AYs; power-on (the cycle count from zero)
    // silences the AYs too.
    void Reset(Machine& m) override {
        int64_t now = CurrentCycles(m);
        RunChips(m, now);
        for (Chip& chip : chips_) {
            if (chip.via.at > now) chip.via.at = now; // the counters began again
            RunVia(chip.via, now);
            ResetVia(chip.via);
            if (now == 0) ResetAy(chip.ay);
        }
        DriveIrq(m);
    }

    void AfterSlice(Machine& m, int64_t) override {
        RunChips(m, CurrentCycles(m));
        for (Chip& chip : chips_)
            RunVia(chip.via, CurrentCycles(m));
        DriveIrq(m);
    }

    void RunSound(Machine& m) override { RunChips(m, CurrentCycles(m)); }

    bool EmitSound(Machine& m, float* stereo) override {
        double frames = m.speaker.period * CyclesPerMs(m) / CyclesPerStep;
        return resampler_.Emit(frames, SpkSamples, Gain, stereo);
    }

    uint8_t StateVersion() const override { return 1; }
    std::vector<uint8_t> SaveState(const Machine&) const override {
        std::vector<uint8_t> out;
        for (Chip chip : chips_)
            Fields(chip, [&out](const auto& field) { Put(out, field); });
        Put(out, soundAt_);
        return out;
    }
    bool LoadState(const Machine&, uint8_t version, const std::vector<uint8_t>& state) override {
        Chip chips[2];
        int64_t soundAt = 0;
        size_t at = 0;
        bool read = version == 1;
        for (Chip& chip : chips)
            Fields(chip, [&](auto& field) { read = read && Get(state, at, field); });
        read = read && Get(state, at, soundAt) && at == state.size();
        for (const Chip& chip : chips)
            read = read && Plausible(chip);
        if (!read) return false;
        std::copy(std::begin(chips), std::end(chips), chips_);
        soundAt_ = soundAt;
        resampler_.Clear();
        return true;
    }

  private:
    int Slot(const Machine& m) const {
        for (int slot = 0; slot < 8; slot++)
            if (m.cards.card[slot].get() == this) return slot;
        return -1;
    }

    // The IRQ line from the 6522s' outputs, or the cycle at which it goes active: an output
    // that went active now (an access) reaches the line from this cycle on, as a time-out
    // does from its own.
    void DriveIrq(Machine& m) {
        int slot = Slot(m);
        if (slot < 0) return;
        bool active = ViaIrq(chips_[0].via) || ViaIrq(chips_[1].via);
        if (active && !(m.cards.irq >> slot & 1)) {
            int64_t now = CurrentCycles(m);
            if (m.cards.irqAt[slot] > now) ScheduleInterrupt(m, slot, now);
            return;
        }
        SetInterruptLine(m, slot, InterruptLine::Irq, active);
        ScheduleInterrupt(m, slot,
                          active ? INT64_MAX
                                 : std::min(ViaNextIrq(chips_[0].via), ViaNextIrq(chips_[1].via)));
    }

    // The AYs to `cycle`: their output to the resampler while sound is played, and skipped
    // without a sample while both are silent and nothing of theirs is left to play.
    void RunChips(Machine& m, int64_t cycle) {
        if (cycle < soundAt_) soundAt_ = cycle; // the cycle count began again
        int64_t steps = (cycle - soundAt_) / CyclesPerStep;
        if (steps <= 0) return;
        soundAt_ += steps * CyclesPerStep;
        if (steps > MostSteps) { // a gap, as after the card was put in: skipped but its end
            for (Chip& chip : chips_)
                SkipAy(chip.ay, steps - MostSteps);
            steps = MostSteps;
        }
        bool heard = SliceSounds(m);
        bool silent = AySilent(chips_[0].ay) && AySilent(chips_[1].ay);
        if (!heard || silent) {
            for (Chip& chip : chips_)
                SkipAy(chip.ay, steps);
            if (heard) resampler_.PushSilence(steps);
            return;
        }
        for (int64_t i = 0; i < steps; i++) {
            float left = StepAy(chips_[0].ay);
            resampler_.Push(left, StepAy(chips_[1].ay));
        }
    }

    Chip chips_[2];
    int64_t soundAt_ = 0; // the cycle the AYs have run to
    Resampler resampler_;
};

} // namespace

std::unique_ptr<Card> MakeMockingboard() {
    return std::make_unique<Mockingboard>();
}
