// Recording the toggles of the processor thread into slots of the toggle record.
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/sound/speaker.h"

void Speak(Machine& m) {
    // An unpaced slice emits no sound: its toggles are dropped.
    if (!m.speaker.Musica.load(std::memory_order_relaxed) || SliceUnpaced(m)) return;
    double t = static_cast<double>(m.cpu.FasCycles) / CyclesPerMs(m) + m.speaker.SpkTps;
    auto slot = static_cast<int64_t>(t * SpkSlots / m.speaker.SpkPer + 0.5) & (2 * SpkSlots - 1);
    m.speaker.SpkTur[slot]++;
}
