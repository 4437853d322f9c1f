#include "core/machine/switches.h"

#include "core/machine/machine.h"

#include "core/machine/bus.h"
#include "core/machine/keyboard.h"
#include "core/machine/processor_thread.h"
#include "core/platform/trace.h"

const int32_t CosmicNoise[32] = {
    0x00, 0x00, 0x30, 0x00, 0x20, 0x20, 0x00, 0x20, 0x20, 0x00, 0x33, 0x00, 0x7F, 0x20, 0x00, 0x00,
    0x00, 0x20, 0x20, 0x7F, 0x20, 0x00, 0x00, 0x35, 0x00, 0x00, 0x20, 0x00, 0x00, 0x20, 0x00, 0x00,
};

namespace {} // namespace

int32_t Noise(Machine& m) {
    m.game.noiseIndex = (m.game.noiseIndex + 1) & 31;
    return CosmicNoise[m.game.noiseIndex];
}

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

uint8_t IORdTapeGame(Machine& m, uint8_t low) {
    float x, y;
    int32_t buttons;
    if (m.game.JoyMode.load(std::memory_order_relaxed) == 0) {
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
    int n = low & 0x0F;
    switch (n) {
    case 0: return static_cast<uint8_t>(ReadTape(m));
    case 1:
    case 2:
    case 3: {
        int32_t v = Noise(m);
        return static_cast<uint8_t>((buttons >> (n - 1)) & 1 ? v + 0x80 : v);
    }
    case 4:
    case 5: {
        float t = (n == 4 ? x : y) * m.game.JoyMaximum.load(std::memory_order_relaxed);
        if (m.game.JoyControl.load(std::memory_order_relaxed) == 0) {
            int32_t& count = n == 4 ? m.game.Xaz : m.game.Yaz;
            count++;
            return t >= static_cast<float>(count) ? 0x80 : 0;
        }
        int64_t elapsed = CurrentCycles(m) - m.game.JoyCycle;
        return elapsed <= static_cast<int64_t>(t) ? 0x80 : 0;
    }
    default: platform::Trace("Read TapeGame :%i\n", n); return 0;
    }
}
void IOWrTapeGame(Machine&, uint8_t, uint8_t) {}

void IOWrGameStrobe(Machine& m, uint8_t, uint8_t) {
    m.game.JoyCycle = CurrentCycles(m);
    m.game.Xaz = 0;
    m.game.Yaz = 0;
}
uint8_t IORdGameStrobe(Machine& m, uint8_t low) {
    IOWrGameStrobe(m, low, 0);
    return FloatingBus(m);
}
