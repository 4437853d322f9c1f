// The soft switches of the one-bit sound outputs: a read of $C030-$C03F toggles the speaker, a
// read of $C020-$C02F the cassette output; writes do nothing.
#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/machine/switches.h"
#include "core/sound/speaker.h"

uint8_t IORdTape(Machine& m, uint8_t) {
    if (m.tape.OutTape.load(std::memory_order_relaxed)) Speak(m);
    return FloatingBus(m);
}
void IOWrTape(Machine&, uint8_t, uint8_t) {}

uint8_t IORdSpeaker(Machine& m, uint8_t) {
    if (m.speaker.audible.load(std::memory_order_relaxed)) Speak(m);
    return FloatingBus(m);
}
void IOWrSpeaker(Machine&, uint8_t, uint8_t) {}
