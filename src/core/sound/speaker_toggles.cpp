// Recording the toggles of the processor thread into slots of the toggle record.
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/sound/speaker.h"

void Speak(Machine& m) {
    if (!SliceSounds(m)) return; // a slice nobody hears or records: its toggles are dropped
    double t = static_cast<double>(m.cpu.AccessAt) / CyclesPerMs(m) + m.speaker.periodTime;
    auto slot = static_cast<int64_t>(t * SpkSlots / m.speaker.period + 0.5) & (2 * SpkSlots - 1);
    m.speaker.toggleCounts[slot]++;
}
