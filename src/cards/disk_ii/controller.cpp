// The Disk II controller in slot 6: stepper, motor, drive select and the nibble latch.

#include "cards/disk_ii/disk.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/trace.h"

namespace {

// With Turbodisk on, disk accesses pull the pacing counter back so that disk-bound code
// runs faster than real time. An empty drive gains nothing: the firmware's boot loop would
// otherwise run unpaced until a disk is inserted.
void SpendTurboCycles(Machine& m, int64_t cycles, bool clampAtZero) {
    if (!m.disk.TurboDisk.load(std::memory_order_relaxed) || !m.disk.pdDrive->Nibbles) return;
    int64_t pacing = m.clock.TimCycles.load(std::memory_order_relaxed) - cycles;
    if (clampAtZero && pacing < 0) pacing = 0;
    m.clock.TimCycles.store(pacing, std::memory_order_relaxed);
}

uint8_t& NibbleUnderHead(SDrive& drive) {
    int64_t track = drive.HalfTrack.load(std::memory_order_relaxed) / 2;
    return drive.Nibbles[track * drive.TrackLength + drive.Position];
}

void AdvanceHead(SDrive& drive) {
    if (++drive.Position >= drive.TrackLength) drive.Position = 0;
}

// A read of $C0EC: the next nibble in read mode, else the latch goes onto the disk.
uint8_t ReadLatch(Machine& m) {
    SpendTurboCycles(m, 50, true);
    SDrive& drive = *m.disk.pdDrive;
    if (!drive.Nibbles) return 0;
    if (!drive.WriteMode) {
        uint8_t nibble = NibbleUnderHead(drive);
        AdvanceHead(drive);
        return nibble;
    }
    if (drive.Protect) return 0;
    NibbleUnderHead(drive) = drive.Latch;
    AdvanceHead(drive);
    drive.Modified = 1;
    drive.NibbleWrites++;
    return 0;
}

// A write of $C0EC.
void WriteLatch(Machine& m) {
    platform::Trace("disk write \n");
    SDrive& drive = *m.disk.pdDrive;
    if (drive.WriteMode && !drive.Protect) {
        if (!drive.Nibbles) return;
        platform::Trace("Ecriture disque %X\n", drive.Latch);
        NibbleUnderHead(drive) = drive.Latch;
        AdvanceHead(drive);
        drive.NibbleWrites++;
        SpendTurboCycles(m, 50, true);
    }
    drive.Modified = 1;
}

} // namespace

void MoveHead(Machine& m) {
    SDrive& drive = *m.disk.pdDrive;
    int32_t halfTrack = drive.HalfTrack.load(std::memory_order_relaxed);
    // The magnets next to the one under the head pull it their way; the opposite magnet
    // pulls along the axis and moves nothing. With the magnet under the head also on, the
    // head rests between the two, so it moves only once that one is off.
    int under = halfTrack & 3;
    bool inward = drive.Phase[(under + 1) & 3], outward = drive.Phase[(under + 3) & 3];
    if (inward != outward && !drive.Phase[under]) {
        if (inward && halfTrack < 2 * drive.TrackCount - 2)
            drive.HalfTrack.store(halfTrack + 1, std::memory_order_relaxed);
        else if (outward && halfTrack > 0)
            drive.HalfTrack.store(halfTrack - 1, std::memory_order_relaxed);
    }
    drive.HeadMoved.store(1, std::memory_order_relaxed);
}

void IODisk(Machine& m, int n) {
    if (n < 0 || n > 11) return;
    if (n < 8) {
        int phase = n / 2;
        m.disk.pdDrive->Phase[phase] = n & 1;
        MoveHead(m);
        if (n & 1) {
            m.disk.pdDrive->LastPhase = phase; // kept for the session file; the head ignores it
            SpendTurboCycles(m, 15, false);
        } else {
            SpendTurboCycles(m, 15000, false);
        }
        return;
    }
    switch (n) {
    case 8:
    case 9:
        if (n == 8 && m.disk.pdDrive->MotorOn.load(std::memory_order_relaxed))
            m.disk.pdDrive->MotorOffAt = CurrentCycles(m);
        m.disk.pdDrive->MotorOn.store(n == 9, std::memory_order_relaxed);
        m.disk.pdDrive->MotorChanged.store(1, std::memory_order_relaxed);
        SpendTurboCycles(m, n == 9 ? 100 : 10, false);
        break;
    case 10:
        m.disk.pdDrive = &m.disk.Drive1;
        m.disk.SelDrive = 0;
        break;
    case 11:
        m.disk.pdDrive = &m.disk.Drive2;
        m.disk.SelDrive = 1;
        break;
    }
}

uint8_t IORdDisk(Machine& m, uint8_t addr) {
    int n = addr & 0x0F;
    switch (n) {
    case 12: return ReadLatch(m);
    case 13:
        if (m.disk.pdDrive->WriteMode) m.disk.pdDrive->Latch = 0;
        return 0;
    case 14: m.disk.pdDrive->WriteMode = 0; return m.disk.pdDrive->Protect ? 0x80 : 0x00;
    case 15: m.disk.pdDrive->WriteMode = 1; return 0;
    default: IODisk(m, n); return 0;
    }
}

void IOWrDisk(Machine& m, uint8_t addr, uint8_t value) {
    int n = addr & 0x0F;
    switch (n) {
    case 12: WriteLatch(m); break;
    case 13:
        if (m.disk.pdDrive->WriteMode) m.disk.pdDrive->Latch = value;
        break;
    case 14: m.disk.pdDrive->WriteMode = 0; break;
    case 15: m.disk.pdDrive->WriteMode = 1; break;
    default: IODisk(m, n); break;
    }
}
