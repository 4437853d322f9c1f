// Recording the toggles of the processor thread into slots of the toggle record.
#include "machine/processor_thread.h"
#include "sound/speaker.h"

uint8_t SpkTur[2 * SpkSlots] = {};
float SpkTps = 0.0f;
float SpkPer = SpkPerNom;

void Speak() {
    // An unpaced slice emits no sound: its toggles are dropped.
    if (!Musica.load(std::memory_order_relaxed) || SliceUnpaced()) return;
    double t = static_cast<double>(FasCycles) / Speed.load(std::memory_order_relaxed) + SpkTps;
    auto slot = static_cast<int64_t>(t * SpkSlots / SpkPer + 0.5) & (2 * SpkSlots - 1);
    SpkTur[slot]++;
}
