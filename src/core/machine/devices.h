// The devices as the processor thread sees them: one entry each, with the work it does after
// every processor slice and at a processor start or reset. Each entry is defined in its
// device's own file; the list of them is in devices.cpp.
#pragma once

#include <cstdint>

struct Machine;

struct MachineDevice {
    const char* name;
    // After each slice, with the slice's cycles as the pacing counter counted them; or null.
    void (*afterSlice)(Machine& m, int64_t cycles);
    // At the processor start (InitCPU) and the Reset key; or null.
    void (*reset)(Machine& m);
};

extern const MachineDevice SpeakerDevice;  // sound/speaker_buffers.cpp
extern const MachineDevice CassetteDevice; // sound/tape_playback.cpp
extern const MachineDevice VideoDevice;    // video/screen_scan.cpp

// The work of every device after a slice, and at a reset, in the order of the list; then the
// cards', slot 0 first.
void DevicesAfterSlice(Machine& m, int64_t cycles);
void ResetDevices(Machine& m);

// The cards' part of the machine's start and end, slot 0 first: PowerOn, and Stop (false when
// a card's write-back failed).
void PowerOnCards(Machine& m);
bool StopCards(Machine& m);
// The processor thread's rule for running unpaced: a card wants it (Turbodisk).
bool CardsWantUnpaced(Machine& m);
