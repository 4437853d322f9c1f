/*
 * Runs the optional hooks of the speaker, cassette and disk in table order; a device may leave
 * either hook null.
 */
#include "machine/devices.h"

namespace {
const MachineDevice* const Devices[] = {&SpeakerDevice, &CassetteDevice, &DiskDevice};
} // namespace

void DevicesAfterSlice(int64_t cycles) {
    for (const MachineDevice* device : Devices)
        if (device->afterSlice) device->afterSlice(cycles);
}

void ResetDevices() {
    for (const MachineDevice* device : Devices)
        if (device->reset) device->reset();
}
