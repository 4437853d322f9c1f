#include "core/machine/switches.h"

#include "core/machine/machine.h"

#include "core/machine/bus.h"
#include "core/machine/keyboard.h"
#include "core/machine/processor_thread.h"
#include "core/platform/trace.h"

namespace {
// A game port input on bit 7, the floating bus on the others.
uint8_t Bit7(bool set, Machine& m) {
    return static_cast<uint8_t>((set ? 0x80 : 0) | (FloatingBus(m) & 0x7F));
}
} // namespace

uint8_t IORdKbdData(Machine& m, uint8_t) {
    return m.keyboard.KeyCode.load(std::memory_order_relaxed);
}
void IOWrKbdData(Machine&, uint8_t, uint8_t) {
    platform::Trace("KBD:Write Data\n");
}

// The reads below drive nothing onto the data bus: the processor sees the byte the video
// scanner fetched in the same cycle.
uint8_t IORdKbdStrobe(Machine& m, uint8_t) {
    ClearKeyStrobe(m);
    return FloatingBus(m);
}
void IOWrKbdStrobe(Machine& m, uint8_t, uint8_t) {
    ClearKeyStrobe(m);
}

uint8_t IORdUtility(Machine& m, uint8_t) {
    return FloatingBus(m);
}
void IOWrUtility(Machine&, uint8_t, uint8_t) {}

// $C060-$C067 (and again at $C068-$C06F): the cassette input, the three push buttons and the four
// paddle timers, each on bit 7 alone; bits 0-6 are whatever the video scanner left on the bus. With
// nothing plugged in, no button is pressed and no timer ever runs out (PDL reads 255).
uint8_t IORdTapeGame(Machine& m, uint8_t low) {
    float x, y;
    int32_t buttons;
    uint8_t mode = m.game.JoyMode.load(std::memory_order_relaxed);
    if (mode == GamePort::Unplugged) {
        x = y = 1e9f;
        buttons = 0;
    } else if (mode == GamePort::Mouse) {
        x = static_cast<float>(static_cast<double>(m.game.mouseX.load(std::memory_order_relaxed)) /
                               280);
        y = static_cast<float>(static_cast<double>(m.game.mouseY.load(std::memory_order_relaxed)) /
                               192);
        buttons = m.game.mouseB.load(std::memory_order_relaxed);
    } else {
        x = m.game.JoyX.load(std::memory_order_relaxed);
        y = m.game.JoyY.load(std::memory_order_relaxed);
        buttons = m.game.JoyButtons.load(std::memory_order_relaxed);
    }
    int n = low & 7; // $C068-$C06F repeat $C060-$C067
    switch (n) {
    case 0: return static_cast<uint8_t>(ReadTape(m));
    case 1:
    case 2:
    case 3: return Bit7((buttons >> (n - 1)) & 1, m);
    case 4:
    case 5: {
        float t = (n == 4 ? x : y) * m.game.JoyMaximum.load(std::memory_order_relaxed);
        if (m.game.JoyControl.load(std::memory_order_relaxed) == 0) {
            int32_t& count = n == 4 ? m.game.Xaz : m.game.Yaz;
            count++;
            return Bit7(t >= static_cast<float>(count), m);
        }
        int64_t elapsed = CurrentCycles(m) - m.game.JoyCycle;
        return Bit7(elapsed <= static_cast<int64_t>(t), m);
    }
    default: return Bit7(true, m); // paddles 2 and 3: nothing feeds them
    }
}
void IOWrTapeGame(Machine&, uint8_t, uint8_t) {}

void IOWrGameStrobe(Machine& m, uint8_t, uint8_t) {
    m.game.JoyCycle = CurrentCycles(m);
    m.game.Xaz = 0;
    m.game.Yaz = 0;
}
uint8_t IORdGameStrobe(Machine& m, uint8_t low) {
    // A read restarts the paddle timing just as a write does.
    IOWrGameStrobe(m, low, 0);
    return FloatingBus(m);
}
