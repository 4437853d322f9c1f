/*
 * Fans the end of a slice and a reset out to a fixed table of devices, then to the cards; a null
 * hook is skipped.
 */
#include "core/machine/devices.h"

#include "core/machine/machine.h"

namespace {
const MachineDevice* const Devices[] = {&SpeakerDevice, &CassetteDevice, &DiskDevice, &VideoDevice};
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
