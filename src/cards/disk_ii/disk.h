// The Disk II drives: one record per drive, its track image and its list of image files.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class File;
} // namespace platform

// What is seen of an image file: its content's digest, its size and modification time.
struct FileSeen {
    uint64_t digest = 0;
    int64_t bytes = -1; // -1: nothing seen
    int64_t modifiedNs = 0;
    bool operator==(const FileSeen&) const = default;
};

// Image kinds, as DetectImage returns them and ImageKind holds them.
constexpr int32_t NoImage = 0;
constexpr int32_t DskImage = 1;
constexpr int32_t NibImage = 2;
constexpr int32_t WozImage = 3;
constexpr int32_t TwoMgImage = 4;
constexpr int32_t D13Image = 5;

constexpr int32_t DskTrackBytes = 4096; // 16 sectors of 256 bytes
constexpr int32_t DskMinTracks = 35;
constexpr int32_t DskMaxTracks = 40;     // the most a Disk II head reaches
constexpr int32_t DskTrackLength = 6108; // nibbles of a track built from a DSK image
constexpr int32_t NibTrackLength = 6656; // nibbles of a NIB track, as stored in the file
constexpr int32_t NibTracks = 35;
constexpr int64_t NibImageBytes = int64_t{NibTracks} * NibTrackLength; // 232960
constexpr int32_t D13Sectors = 13; // DOS 3.2: 13 sectors of 256 bytes, 5-and-3 encoded
constexpr int32_t D13Tracks = 35;
constexpr int32_t D13TrackBytes = D13Sectors * 256;
constexpr int64_t D13ImageBytes = int64_t{D13Tracks} * D13TrackBytes; // 116480
constexpr int32_t D13TrackLength = 6000; // nibbles of a track built from a D13 image

// The controller's motor-off delay: a second of the ][+'s clock (14.31818 MHz x 65 / 912).
constexpr int64_t SpinDownCycles = 1020484;

// The most images one request puts in a drive's list.
constexpr int MaxPlaylistSize = 100;

// Bits of the result of SDrive::SwitchImage.
constexpr int SwitchNotLoaded = 1;   // the chosen entry is not in the drive
constexpr int SwitchWriteFailed = 2; // the image that left the drive could not be written back

struct Machine;

// A bit cell in eighths of a cycle: the controller's sequencer writes a bit every 8 of its 2 MHz
// clocks, so a standard track passes under the head at a bit every 4 cycles (32 eighths), a
// nibble every 32 cycles. A WOZ image gives its disk's own: INFO's bit timing in 125 ns units,
// 32 being the standard 4 us, taken as that many eighths of the ][+'s cycle.
constexpr int32_t StandardCellEighths = 32;

class SDrive {
  public:
    int32_t Number = 0;
    uint8_t Phase[4] = {0, 0, 0, 0}; // stepper magnets on/off
    // The head's place: the half track it is on or just inside of, and whether it rests a
    // quarter track further in (between two adjacent magnets that are both on).
    std::atomic<int32_t> HalfTrack{0};
    uint8_t QuarterPast = 0;
    int32_t HeadQuarter() const {
        return 2 * HalfTrack.load(std::memory_order_relaxed) + QuarterPast;
    }
    int32_t LastPhase = 0; // last phase turned on; saved in sessions, moves nothing
    std::atomic<uint8_t> MotorOn{0};
    uint8_t Protect = 1;
    uint8_t WriteMode = 0; // Q7: the sequencer writes
    uint8_t LoadMode = 0;  // Q6: the data register loads (write) or senses write protect (read)
    uint8_t Latch = 0xFF;  // the controller's data register
    // The sequencer between bit cells: a 1 that came after a complete nibble and clears the
    // register at the next cell, the zero bits read in a row (beyond two the read amplifier
    // picks up noise), and a register loaded for writing since the last cell.
    uint8_t HeldOne = 0;
    uint8_t ZeroRun = 0;
    uint8_t JustLoaded = 0;
    int64_t NextCell = -1; // when the next bit cell comes, in eighths of cycles; -1: next access
    int32_t CellEighths = StandardCellEighths; // the disk's bit cell
    int32_t BitPosition = 0;                   // the bit under the head on its track
    // The bits of a turn that BitPosition counts: those of the last track under the head (the
    // head keeps its place of the turn over a blank place of the disk).
    int32_t TurnBits = 0;
    int32_t ImageKind = 0;   // NoImage, DskImage, NibImage, WozImage, TwoMgImage or D13Image
    int32_t TrackCount = 0;  // tracks the head reaches
    int32_t TrackLength = 0; // nibbles of a track in the image file: 6108 (DSK), 6656 (NIB), 0
    // The disk's tracks as bit streams, most significant bit first: stream s holds TrackBits[s]
    // bits from byte s * TrackStride of Bits. Empty: no disk in the drive.
    std::vector<uint8_t> Bits;
    std::vector<int32_t> TrackBits;
    int32_t TrackStride = 0;
    // The stream of each quarter track ($FF: none, the disk is blank there); empty: track t
    // is stream t.
    std::vector<uint8_t> TrackMap;
    // The image file as loaded (WOZ, 2MG): a write-back puts the tracks into a copy of it.
    std::vector<uint8_t> ImageFile;
    std::string Title;           // the image's own title (WOZ metadata), empty if none
    uint8_t MarkedProtected = 0; // the image file says the disk is write-protected
    // The advisory lock on the image file that makes this drive its one writer (-1: none), and
    // whether another program or drive held it at the load: the disk is then write-protected.
    int LockFd = -1;
    uint8_t HeldElsewhere = 0;
    bool HasDisk() const { return !Bits.empty(); }
    // The stream under the head at quarter track q (track q / 4 where no map says), -1 where
    // the disk holds none.
    int32_t StreamAt(int32_t quarter) const {
        auto q = static_cast<size_t>(quarter);
        size_t stream = q / 4;
        if (!TrackMap.empty()) stream = q < TrackMap.size() ? TrackMap[q] : 0xFF;
        return stream < TrackBits.size() ? static_cast<int32_t>(stream) : -1;
    }
    // The bits of that stream, 0 where there is none.
    int32_t BitsAt(int32_t quarter) const {
        int32_t stream = StreamAt(quarter);
        return stream < 0 ? 0 : TrackBits[static_cast<size_t>(stream)];
    }
    int32_t SkewRow = 0;
    int32_t PlaylistSize = 0;
    std::vector<std::string> Playlist; // full paths, PlaylistSize of them
    int32_t PlaylistIndex = 0;
    uint8_t Modified = 0;
    std::atomic<uint8_t> MotorChanged{0}; // the panel has to show a new motor state
    std::atomic<uint8_t> HeadMoved{0};    // the panel has to show a new head position
    // CurrentCycles() when the motor was last switched off, -1 if never: the controller keeps it
    // running for SpinDownCycles more, and the disk turns and reads on meanwhile.
    int64_t MotorOffAt = -1;
    // The image file cannot be written (no write permission, a read-only file system): the
    // image was loaded write-protected and is never written back. Set by every load.
    uint8_t ReadOnly = 0;
    // Bit cells written by the emulated program, and that count at the last write-back: the
    // image has changes its file lacks while they differ.
    uint32_t NibbleWrites = 0;
    uint32_t FlushedWrites = 0;
    // What was last seen of the image's file (at its load, its restore from a frozen session, or
    // its last write-back). A write-back that finds other content keeps it as a backup first;
    // a frozen session records it. Changed only by the disk writer or while no write-back is
    // under way.
    FileSeen Seen;
    // Restored from a frozen session whose record of the file no longer matches it: the image
    // is write-protected and nothing is written to that path until the next load.
    uint8_t NotItsFile = 0;
    // The user's write-protect switch of the drive: on, every disk in it is write-protected.
    // It stays with the drive when the image changes.
    uint8_t ProtectSwitch = 0;
    void SetProtectSwitch(bool on) {
        ProtectSwitch = on ? 1 : 0;
        if (HasDisk())
            Protect = ProtectSwitch || ReadOnly || NotItsFile || MarkedProtected || HeldElsewhere;
    }

    SDrive() = default;
    SDrive(const SDrive&) = delete;
    SDrive& operator=(const SDrive&) = delete;
    ~SDrive();

    // The start state of drive `number`: no image, no list, write-protected, head at 0.
    // SkewRow is left as it is.
    void Init(int number);

    // Loads the file at path into the drive, as a DSK image or else as a NIB image.
    // 0: loaded (Modified and Protect cleared, the head kept inside the new image);
    // 1: not an image, unreadable, or out of memory (the readers may have released a
    // leftover image; nothing else changes).
    int ReadImage(Machine& m, const std::string& path);

    // Takes the image out of the drive, writing it back to *path first when it was modified
    // (never when NotItsFile), as WriteBackImage writes (write_back.h).
    // 0: closed (and written back when modified);
    // 1: nothing to close (path null or the drive empty);
    // 2: closed, but the write-back was refused or failed: a trace line names the file, which
    //    is left as it was; the changes went to NAME.recovered when that could be written.
    // The image is released in the cases 0 and 2.
    int CloseImage(Machine& m, const std::string* path);

    // Builds the list from the full paths of these files (at most the first 100; files that
    // are not images are left out) and loads its first entry.
    void LoadPlaylist(Machine& m, const std::vector<std::string>& paths);

    // Closes the current image (written back if modified) and deletes the list.
    // 0, or 2 when the write-back failed (see CloseImage).
    int FreePlaylist(Machine& m);

    // The image switch of the drive panel and the F5-F8 keys: the image in the drive leaves
    // it (written back if modified) and list entry `index` is loaded; PlaylistIndex becomes
    // `index` also when the load fails. The processor thread, when there is one, is suspended
    // meanwhile. Switching to the entry already in the drive does nothing.
    // 0: entry `index` is in the drive; otherwise SwitchNotLoaded and/or SwitchWriteFailed.
    // With no list or an index outside it the result is SwitchNotLoaded and nothing changes.
    int SwitchImage(Machine& m, int index);

    // The converters between files and track images. Readers read the whole file from its
    // start: 0 when loaded; 1 when the file is not such an image or a read came up short
    // (drive untouched), or memory ran out (drive empty). Write-backs go through the image
    // kinds' file contents (write_back.h).
    // A DSK image named .po is read in ProDOS order, .do in DOS order; another name in the
    // order its layout plainly shows, else in the order of SectorSkew.
    int ReadDSKImage(Machine& m, platform::File& file, const std::string& path = {});
    int ReadNIBImage(Machine& m, platform::File& file, const std::string& path = {});
    int ReadWOZImage(Machine& m, platform::File& file, const std::string& path = {});
    int ReadD13Image(Machine& m, platform::File& file, const std::string& path = {});
    int Read2MGImage(Machine& m, platform::File& file, const std::string& path = {});
    // The DSK and NIB loaders on bytes already read (also the data inside a 2MG file).
    int LoadDskBytes(const uint8_t* bytes, int64_t size, int32_t skewRow, const std::string& path);
    int LoadNibBytes(const uint8_t* bytes, const std::string& path);

    // With an image in the drive: a head beyond its last track goes to that track, and a
    // position outside the track to its start. Every load does this.
    void KeepHeadInImage();
    // The nibble tracks (TrackCount x TrackLength) of the image: a NIB image's as they read
    // back, a DSK image's as its sectors encode now. Empty without an image.
    std::vector<uint8_t> ImageNibbles() const;
    // Makes the drive's tracks those nibble tracks (TrackCount x TrackLength), as a load of the
    // image's kind would; false when memory ran out (the drive then holds no tracks).
    bool SetImageNibbles(const uint8_t* nibbles);
    // The head's place on its track as a nibble index of the image file's track, and back.
    int32_t NibblePosition() const;
    void SetNibblePosition(int32_t position);

    // After a restore from a frozen session: the file is checked against what the session
    // recorded of it (`recorded`; without a record, the file must hold the restored image). A
    // file that matches is the image's as at a load; one that does not makes the image
    // write-protected and NotItsFile, with a notice. An image whose file cannot be written
    // becomes write-protected. A WOZ or 2MG image, whose tracks a session does not keep, is
    // loaded again from the file first.
    void AdoptRestoredImage(Machine& m, const FileSeen* recorded);

    // After a write-back replaced the file at path: the lock moves to the new file.
    void RenewLock(const std::string& path);

  private:
    void ReleaseImage();
    // Takes the image file's lock, unless it is read-only; tells when another holds it.
    void TakeLock(const std::string& path);
};

// The Disk II controller and its two drives.
struct DiskII {
    SDrive Drive1, Drive2;
    SDrive* selected = &Drive1; // the drive the controller talks to
    uint8_t selectedNumber = 0; // 0 drive 1, 1 drive 2
    uint32_t Noise = 1;         // state of the read amplifier's noise
    // Emulated time at which each drive was last seen spinning or written to, and the write
    // count seen then.
    struct Quiet {
        int64_t since = 0;
        uint32_t writes = 0;
    } quiet[2];

    DiskII() = default;
    DiskII(const DiskII&) = delete;
    DiskII& operator=(const DiskII&) = delete;
};

// 6-and-2 write-translate table and its inverse (indexed by nibble - $80, $FF = invalid).
inline constexpr uint8_t Nibble62[64] = {
    0x96, 0x97, 0x9A, 0x9B, 0x9D, 0x9E, 0x9F, 0xA6, 0xA7, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB2, 0xB3,
    0xB4, 0xB5, 0xB6, 0xB7, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xCB, 0xCD, 0xCE, 0xCF, 0xD3,
    0xD6, 0xD7, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE5, 0xE6, 0xE7, 0xE9, 0xEA, 0xEB, 0xEC,
    0xED, 0xEE, 0xEF, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};
inline constexpr std::array<uint8_t, 128> DeNibble62 = [] {
    std::array<uint8_t, 128> table{};
    for (uint8_t& entry : table)
        entry = 0xFF;
    for (int i = 0; i < 64; i++)
        table[Nibble62[i] - 0x80] = static_cast<uint8_t>(i);
    return table;
}();
// Row 0 DOS order, row 1 ProDOS order, row 2 NIB images: physical sector -> file sector.
extern const uint8_t SkewArray[3][16];

// Puts both drives in their start state, drive 1 selected.
void InitDisk(DiskII& disk);
// Turbodisk's rule: on, and a drive with a disk in it has its motor on or switched off less
// than a second of emulated time ago. On the processor thread.
bool TurboDiskUnpaced(const Machine& m, const DiskII& disk);
// Closes both drives' images (modified ones are written back) and deletes their lists.
// 0, or 2 when a write-back failed.
int ClearDisk(Machine& m, DiskII& disk);

// Whether the drive's disk turns at cycle `now`: its motor is on, or was switched off less than
// SpinDownCycles before.
bool DiskTurning(const SDrive& drive, int64_t now);
// Runs the selected drive's disk and the controller's sequencer up to cycle `now`.
void TurnDisk(DiskII& disk, int64_t now);

// The controller's soft switches $C0n0-$C0nF (the low nibble of addr).
uint8_t IORdDisk(Machine& m, DiskII& disk, uint8_t addr);
void IOWrDisk(Machine& m, DiskII& disk, uint8_t addr, uint8_t value);
// The switches 0-11, shared by reads and writes.
void IODisk(Machine& m, DiskII& disk, int n);
// The stepper rule after a phase of the selected drive went on or off: the head moves to where
// the magnets that are on pull it (see controller.cpp).
void MoveHead(DiskII& disk);
// Where the magnets that are on (phase[k]) bring a head at quarter track `quarter`, before the
// stops at track 0 and the last track.
int32_t HeadRestingPlace(const uint8_t phase[4], int32_t quarter);

// Write-backs without taking the image out of the drive (disk_flush.cpp). The copy is taken on
// the processor thread or while it is stopped; encoding and writing happen on the machine's
// writer thread. Failures are traced, counted for the stop and alerted by ShowDiskWriteAlerts.
// After each processor slice: a drive whose motor has been off for half a second of emulated
// time since its last nibble write is written back.
void FlushStoppedDrives(Machine& m, DiskII& disk);
// Reset and power-on: every drive with unwritten changes is written back (processor stopped).
void FlushChangedDrives(Machine& m, DiskII& disk);

// Whether the drive holds a 13-sector disk: a D13 image, or a track 0 with more 5-and-3 address
// fields (D5 AA B5) than 6-and-2 ones (D5 AA 96).
bool HoldsThirteenSectorDisk(const SDrive& drive);

// Image kind of a file, from its first bytes and its size.
int DetectImage(const std::string& path);
// 0 when the file passes the DSK (or NIB) size test, else 1.
int DetectDSKImage(platform::File& file);
int DetectNIBImage(platform::File& file);
