/*
 * Runs the per-slice, reset, start and stop work of the listed devices and the cards, skipping
 * null callbacks and empty slots and keeping the devices ahead of the cards.
 */
#include "core/machine/devices.h"

#include "core/machine/machine.h"

namespace {
const MachineDevice* const Devices[] = {&SpeakerDevice, &CassetteDevice, &VideoDevice};
} // namespace

void DevicesAfterSlice(Machine& m, int64_t cycles) {
    for (const MachineDevice* device : Devices)
        if (device->afterSlice) device->afterSlice(m, cycles);
    CardsAfterSlice(m, cycles);
}

void ResetDevices(Machine& m) {
    for (const MachineDevice* device : Devices)
        if (device->reset) device->reset(m);
    ResetCards(m);
}

void PowerOnCards(Machine& m) {
    for (auto& card : m.cards.card)
        if (card) card->PowerOn(m);
}

bool StopCards(Machine& m) {
    bool stopped = true;
    // Results are combined with &= and no early exit, so a failure in one slot still lets the
    // later cards stop.
    for (auto& card : m.cards.card)
        if (card) stopped &= card->Stop(m);
    return stopped;
}

bool CardsWantUnpaced(Machine& m) {
    for (const auto& card : m.cards.card)
        if (card && card->WantsUnpaced(m)) return true;
    return false;
}
