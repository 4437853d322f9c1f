// The Disk II controller: stepper, motor, drive select, and the sequencer that moves
// bits between the data register and the turning disk, one bit cell every 4 cycles.

#include <algorithm>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/track_bits.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"

namespace {

// With Turbodisk on, disk accesses pull the pacing counter back so that disk-bound code
// runs faster than real time. An empty drive gains nothing: the firmware's boot loop would
// otherwise run unpaced until a disk is inserted.
void SpendTurboCycles(Machine& m, const DiskII& disk, int64_t cycles, bool clampAtZero) {
    if (!m.diskSettings.turbo.load(std::memory_order_relaxed) || !disk.selected->HasDisk()) return;
    int64_t pacing = m.clock.PacedCycles.load(std::memory_order_relaxed) - cycles;
    if (clampAtZero && pacing < 0) pacing = 0;
    m.clock.PacedCycles.store(pacing, std::memory_order_relaxed);
}

// The read amplifier's noise where the disk has no flux changes: a bit of a xorshift generator.
// An empty drive makes none: with no disk under the head its register sees no pulses at all
// (so measured against a reference machine: an empty drive 2 costs Pascal 1.3's boot 0.2 s,
// not 7, and DOS 3.3 gives its I/O ERROR on it after 3.7 s, not 4.8).
int NoiseBit(DiskII& disk) {
    uint32_t x = disk.Noise;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    disk.Noise = x;
    return x & 1;
}

// The read sequencer on one bit: a complete nibble (bit 7 set) drops the zeros after it and
// stays until a cell after the next 1, which then starts the register afresh.
inline void ShiftIn(uint8_t& latch, uint8_t& heldOne, int bit) {
    if (heldOne) {
        latch = static_cast<uint8_t>(0x02 | bit);
        heldOne = 0;
    } else if (latch & 0x80) {
        heldOne = static_cast<uint8_t>(bit);
    } else {
        latch = static_cast<uint8_t>(latch << 1 | bit);
    }
}

// The bit the read amplifier gives for a bit of the disk: past two zeros in a row, noise.
inline int AmplifiedBit(DiskII& disk, uint8_t& zeroRun, int bit, bool hasDisk) {
    zeroRun = bit ? 0 : static_cast<uint8_t>(std::min(zeroRun + 1, 3));
    return zeroRun > 2 && hasDisk ? NoiseBit(disk) : bit;
}

// The track under the head: its stream (null where the disk holds none) and bits.
struct TrackUnderHead {
    uint8_t* stream;
    int32_t bits;
};
TrackUnderHead TrackUnder(SDrive& drive) {
    int32_t track = drive.StreamAt(drive.HeadQuarter());
    int32_t bits = track >= 0 ? drive.TrackBits[track] : 0;
    return {bits ? drive.Bits.data() + int64_t{track} * drive.TrackStride : nullptr, bits};
}

// Cells read from a track, the usual case: the sequencer's state in locals.
void ReadCells(DiskII& disk, SDrive& drive, TrackUnderHead under, int64_t cells) {
    uint8_t latch = drive.Latch, heldOne = drive.HeldOne, zeroRun = drive.ZeroRun;
    int32_t at = drive.BitPosition;
    for (; cells > 0; cells--) {
        ShiftIn(latch, heldOne, AmplifiedBit(disk, zeroRun, BitAt(under.stream, at), true));
        if (++at >= under.bits) at = 0;
    }
    drive.Latch = latch;
    drive.HeldOne = heldOne;
    drive.ZeroRun = zeroRun;
    drive.BitPosition = at;
}

// One bit cell under the head.
void Cell(DiskII& disk, SDrive& drive, TrackUnderHead under) {
    int32_t bits = under.bits;
    uint8_t* stream = under.stream;
    if (drive.WriteMode) {
        // Writing: a register loaded since the last cell goes out from its bit 7, else it shifts
        // (also while Q6 is still high: the processor clears it a cycle or two after the load).
        if (drive.JustLoaded)
            drive.JustLoaded = 0;
        else
            drive.Latch = static_cast<uint8_t>(drive.Latch << 1);
        if (bits && !drive.Protect) {
            uint8_t mask = static_cast<uint8_t>(0x80 >> (drive.BitPosition & 7));
            uint8_t& byte = stream[drive.BitPosition >> 3];
            byte = static_cast<uint8_t>(drive.Latch & 0x80 ? byte | mask : byte & ~mask);
            drive.Modified = 1;
            drive.NibbleWrites++;
        }
    } else {
        int bit = AmplifiedBit(disk, drive.ZeroRun, bits ? BitAt(stream, drive.BitPosition) : 0,
                               drive.HasDisk());
        if (drive.LoadMode)
            drive.Latch = static_cast<uint8_t>(drive.Latch << 1 | drive.Protect);
        else
            ShiftIn(drive.Latch, drive.HeldOne, bit);
    }
    int32_t turn = bits ? bits : drive.TurnBits;
    if (turn && ++drive.BitPosition >= turn) drive.BitPosition = 0;
}

// The cells of a drive up to `now` (inclusive), and none while its disk stands still.
void Turn(DiskII& disk, SDrive& drive, int64_t now) {
    int64_t step = drive.CellEighths;
    if (drive.NextCell < 0 || drive.NextCell > now * 8 + step) drive.NextCell = now * 8;
    int64_t until = now;
    if (!drive.MotorOn.load(std::memory_order_relaxed))
        until = drive.MotorOffAt < 0 ? -1 : std::min(now, drive.MotorOffAt + SpinDownCycles - 1);
    int64_t last = until < 0 ? -1 : until * 8 + 7; // the last eighth of cycle `until`
    if (last < drive.NextCell) {
        if (until < now) drive.NextCell = -1; // stopped: starts again from the next motor on
        return;
    }
    int64_t cells = (last - drive.NextCell) / step + 1;
    // Beyond a turn of the track and a nibble, earlier cells leave no trace but the head's place
    // (unless they write on a disk).
    TrackUnderHead under = TrackUnder(drive);
    int32_t bits = under.bits;
    int32_t turn = bits ? bits : drive.TurnBits;
    int64_t keep = bits + 16;
    if (cells > keep && !(drive.WriteMode && bits)) {
        int64_t skip = cells - keep;
        if (turn) drive.BitPosition = static_cast<int32_t>((drive.BitPosition + skip) % turn);
        drive.NextCell += skip * step;
        cells = keep;
    }
    drive.NextCell += cells * step;
    if (bits && !drive.WriteMode && !drive.LoadMode)
        ReadCells(disk, drive, under, cells);
    else
        for (; cells > 0; cells--)
            Cell(disk, drive, under);
    if (until < now) drive.NextCell = -1;
}

// Any access to the controller: the disk turns up to it first.
void Catch(const Machine& m, DiskII& disk) {
    TurnDisk(disk, CurrentCycles(m));
}

void SelectDrive(const Machine& m, DiskII& disk, SDrive& drive, uint8_t number) {
    SDrive& other = *disk.selected;
    if (&other == &drive) return;
    // The motor line follows the selection: the drive left stops at once.
    int64_t now = CurrentCycles(m);
    drive.MotorOn.store(other.MotorOn.load(std::memory_order_relaxed), std::memory_order_relaxed);
    drive.MotorOffAt = other.MotorOffAt;
    drive.NextCell = DiskTurning(other, now) ? now * 8 + drive.CellEighths : -1;
    other.MotorOn.store(0, std::memory_order_relaxed);
    other.MotorOffAt = -1;
    other.NextCell = -1;
    other.MotorChanged.store(1, std::memory_order_relaxed);
    drive.MotorChanged.store(1, std::memory_order_relaxed);
    disk.selected = &drive;
    disk.selectedNumber = number;
}

} // namespace

bool DiskTurning(const SDrive& drive, int64_t now) {
    if (drive.MotorOn.load(std::memory_order_relaxed)) return true;
    return drive.MotorOffAt >= 0 && now >= drive.MotorOffAt &&
           now - drive.MotorOffAt < SpinDownCycles;
}

void TurnDisk(DiskII& disk, int64_t now) {
    Turn(disk, *disk.selected, now);
}

int32_t HeadRestingPlace(const uint8_t phase[4], int32_t quarter) {
    // Magnet k sits on the quarter tracks 2k, 2k + 8, ... Each one on pulls the head toward its
    // own place: the pulls add as vectors at k times 90 degrees, and the head turns to where
    // their sum points, by the shorter way (a quarter track between two adjacent magnets, the
    // middle one of three). Opposite magnets cancel, and a magnet opposite the head pulls along
    // the axis: the head stays.
    int x = (phase[0] ? 1 : 0) - (phase[2] ? 1 : 0), y = (phase[1] ? 1 : 0) - (phase[3] ? 1 : 0);
    if (x == 0 && y == 0) return quarter;
    constexpr int8_t Toward[3][3] = {{5, 4, 3}, {6, -1, 2}, {7, 0, 1}}; // [x + 1][y + 1], eighths
    int32_t turn = (Toward[x + 1][y + 1] - quarter) & 7;
    if (turn == 4) return quarter;
    return quarter + (turn > 4 ? turn - 8 : turn);
}

void MoveHead(DiskII& disk) {
    SDrive& drive = *disk.selected;
    // The head stops at track 0, and goes no further in than the disk's last track.
    int32_t from = drive.HeadQuarter(), inner = std::max(0, 4 * drive.TrackCount - 4);
    int32_t quarter =
        std::max(0, std::min(HeadRestingPlace(drive.Phase, from), std::max(inner, from)));
    drive.HalfTrack.store(quarter >> 1, std::memory_order_relaxed);
    drive.QuarterPast = static_cast<uint8_t>(quarter & 1);
    // The same place of the turn on the new track (rounded), also after blank places.
    int64_t was = drive.TurnBits;
    int64_t to = drive.BitsAt(quarter);
    if (was != to && to > 0) {
        int64_t at = was > 0 ? (drive.BitPosition * to + was / 2) / was : drive.BitPosition;
        drive.BitPosition = static_cast<int32_t>(at % to);
    }
    if (to > 0) drive.TurnBits = static_cast<int32_t>(to);
    drive.HeadMoved.store(1, std::memory_order_relaxed);
}

void IODisk(Machine& m, DiskII& disk, int n) {
    if (n < 0 || n > 11) return;
    Catch(m, disk);
    SDrive& drive = *disk.selected;
    if (n < 8) {
        int phase = n / 2;
        drive.Phase[phase] = n & 1;
        MoveHead(disk);
        if (n & 1) {
            drive.LastPhase = phase; // kept for the session file; the head ignores it
            SpendTurboCycles(m, disk, 15, false);
        } else {
            SpendTurboCycles(m, disk, 15000, false);
        }
        return;
    }
    switch (n) {
    case 8:
    case 9: {
        int64_t now = CurrentCycles(m);
        if (n == 8 && drive.MotorOn.load(std::memory_order_relaxed)) drive.MotorOffAt = now;
        if (n == 9 && !DiskTurning(drive, now)) drive.NextCell = now * 8 + drive.CellEighths;
        drive.MotorOn.store(n == 9, std::memory_order_relaxed);
        drive.MotorChanged.store(1, std::memory_order_relaxed);
        SpendTurboCycles(m, disk, n == 9 ? 100 : 10, false);
        break;
    }
    case 10: SelectDrive(m, disk, disk.Drive1, 0); break;
    case 11: SelectDrive(m, disk, disk.Drive2, 1); break;
    }
}

uint8_t IORdDisk(Machine& m, DiskII& disk, uint8_t addr) {
    int n = addr & 0x0F;
    if (n < 12) {
        IODisk(m, disk, n);
        return 0;
    }
    Catch(m, disk);
    SDrive& drive = *disk.selected;
    switch (n) {
    case 12:
        drive.LoadMode = 0;
        SpendTurboCycles(m, disk, 50, true);
        return drive.Latch;
    case 13: drive.LoadMode = 1; return 0;
    case 14: drive.WriteMode = 0; return drive.Protect ? 0x80 : 0x00;
    default: drive.WriteMode = 1; return 0;
    }
}

void IOWrDisk(Machine& m, DiskII& disk, uint8_t addr, uint8_t value) {
    int n = addr & 0x0F;
    if (n < 12) {
        IODisk(m, disk, n);
        return;
    }
    Catch(m, disk);
    SDrive& drive = *disk.selected;
    switch (n) {
    case 12: drive.LoadMode = 0; break;
    case 13: drive.LoadMode = 1; break;
    case 14: drive.WriteMode = 0; break;
    default: drive.WriteMode = 1; break;
    }
    // Q6 and Q7 high: the data register takes the byte on the bus.
    if (drive.LoadMode && drive.WriteMode) {
        drive.Latch = value;
        drive.JustLoaded = 1;
        SpendTurboCycles(m, disk, 50, true);
    }
}
