// A drive record: its start state, and putting an image into the drive and taking it out.
#include <algorithm>
#include <cstdio>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/track_bits.h"
#include "cards/disk_ii/write_back.h"
#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "core/platform/files.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"

void SDrive::Init(int number) {
    Number = number;
    std::fill(std::begin(Phase), std::end(Phase), 0);
    HalfTrack = 0;
    QuarterPast = 0;
    LastPhase = 0;
    MotorOn = 0;
    Protect = 1;
    WriteMode = 0;
    LoadMode = 0;
    Latch = 0xFF;
    HeldOne = 0;
    ZeroRun = 0;
    JustLoaded = 0;
    NextCell = -1;
    CellEighths = StandardCellEighths;
    BitPosition = 0;
    TurnBits = 0;
    ImageKind = NoImage;
    TrackCount = 0;
    TrackLength = 0;
    Bits.clear();
    TrackBits.clear();
    TrackStride = 0;
    TrackMap.clear();
    ImageFile.clear();
    Title.clear();
    MarkedProtected = 0;
    platform::ReleaseFileLock(LockFd);
    LockFd = -1;
    HeldElsewhere = 0;
    PlaylistSize = 0;
    Playlist.clear();
    PlaylistIndex = 0;
    Modified = 0;
    MotorChanged = 0;
    HeadMoved = 0;
    MotorOffAt = -1;
    ReadOnly = 0;
    NibbleWrites = 0;
    FlushedWrites = 0;
    Seen = {};
    NotItsFile = 0;
}

void SDrive::ReleaseImage() {
    ImageKind = NoImage;
    CellEighths = StandardCellEighths;
    Bits = {};
    TrackBits = {};
    TrackStride = 0;
    TrackCount = 0;
    TrackMap = {};
    ImageFile = {};
    Title.clear();
    MarkedProtected = 0;
    platform::ReleaseFileLock(LockFd);
    LockFd = -1;
    HeldElsewhere = 0;
}

void SDrive::TakeLock(const std::string& path) {
    platform::ReleaseFileLock(LockFd);
    bool elsewhere = false;
    LockFd = ReadOnly ? -1 : platform::TakeFileLock(path, &elsewhere);
    HeldElsewhere = elsewhere;
    if (HeldElsewhere)
        std::fprintf(stderr,
                     "Disk image %s is in use by another program or drive: loaded "
                     "write-protected\n",
                     path.c_str());
}

SDrive::~SDrive() {
    platform::ReleaseFileLock(LockFd);
}

void SDrive::RenewLock(const std::string& path) {
    if (LockFd < 0) return;
    bool elsewhere = false;
    int fd = platform::TakeFileLock(path, &elsewhere);
    if (fd < 0) return; // the old file's lock stays: nothing else is lost
    platform::ReleaseFileLock(LockFd);
    LockFd = fd;
}

void SDrive::KeepHeadInImage() {
    if (!HasDisk()) return;
    int32_t inner = std::max(0, 2 * TrackCount - 2);
    if (HalfTrack.load() >= inner) QuarterPast = 0;
    HalfTrack = std::clamp(HalfTrack.load(), 0, inner);
    if (BitPosition < 0 || BitPosition >= std::max(1, BitsAt(HeadQuarter()))) BitPosition = 0;
    TurnBits = BitsAt(HeadQuarter());
}

std::vector<uint8_t> SDrive::ImageNibbles() const {
    // A DSK image's tracks may hold more nibbles than its standard ones after writes; only
    // their sectors count.
    if (ImageKind == DskImage && HasDisk()) return DskTrackNibbles(*this);
    return TrackNibbles(Bits.data(), TrackBits, TrackStride, TrackLength);
}

bool SDrive::SetImageNibbles(const uint8_t* nibbles) {
    return SetNibbleTracks(*this, nibbles, TrackCount, TrackLength, ImageKind == DskImage);
}

int32_t SDrive::NibblePosition() const {
    if (!HasDisk()) return 0;
    int64_t bits = BitsAt(HeadQuarter());
    return bits > 0 ? static_cast<int32_t>(int64_t{BitPosition} * TrackLength / bits) : 0;
}

void SDrive::SetNibblePosition(int32_t position) {
    if (!HasDisk() || TrackLength <= 0) {
        BitPosition = 0;
        return;
    }
    // Rounded up, so that NibblePosition gives `position` back.
    int64_t bits = BitsAt(HeadQuarter());
    int64_t at = (int64_t{position} * bits + TrackLength - 1) / TrackLength;
    BitPosition = static_cast<int32_t>(at < bits ? at : 0);
}

namespace {
// The disk in drive 1 chooses the Disk II's boot page: it is shown again after a load or an
// eject.
void ShowDiskBootPage(Machine& m) {
    for (int slot = 1; slot < 8; slot++)
        if (m.cards.card[slot] && std::string(m.cards.card[slot]->Name()) == "disk-ii")
            ShowSlotPage(m, slot);
}
} // namespace

int SDrive::ReadImage(Machine& m, const std::string& path) {
    WaitForDiskWrites(m); // the file and Seen are the writer's until its work has landed
    platform::RemoveStaleTemporaries(path);
    platform::File file;
    if (!OpenImageFile(file, path).empty()) return 1;
    if (ReadImageOfItsKind(m, *this, file, path) != 0) return 1;
    Modified = 0;
    FlushedWrites = NibbleWrites;
    std::vector<uint8_t> content;
    Seen = LookAtFile(path, &content);
    NotItsFile = 0;
    // Changes that could not be kept are refused at once: DOS reports "WRITE PROTECTED".
    ReadOnly = !platform::CanReplaceFile(path);
    TakeLock(path);
    Protect = ReadOnly || MarkedProtected || HeldElsewhere || ProtectSwitch;
    if (ReadOnly)
        platform::Trace("Disk image is read-only, loaded write-protected: %s\n", path.c_str());
    else if (MarkedProtected)
        platform::Trace("Disk image is marked write-protected: %s\n", path.c_str());
    KeepHeadInImage();
    ShowDiskBootPage(m);
    return 0;
}

void SDrive::AdoptRestoredImage(Machine& m, const FileSeen* recorded) {
    WaitForDiskWrites(m);
    FlushedWrites = NibbleWrites;
    NotItsFile = 0;
    Seen = {};
    bool listed = PlaylistIndex >= 0 && PlaylistIndex < static_cast<int32_t>(Playlist.size());
    // A session keeps no tracks of a WOZ or 2MG image: the image comes again from its file.
    bool reloaded = !HasDisk() && listed &&
                    (ImageKind == WozImage || ImageKind == TwoMgImage || ImageKind == D13Image);
    if (reloaded) {
        int32_t halfTrack = HalfTrack;
        if (ReadImage(m, Playlist[PlaylistIndex]) != 0) ImageKind = NoImage;
        HalfTrack = std::clamp(halfTrack, 0, std::max(0, 2 * TrackCount - 2));
    }
    if (!HasDisk() || !listed) return;
    const std::string& path = Playlist[PlaylistIndex];
    std::vector<uint8_t> content;
    FileSeen now = LookAtFile(path, &content);
    // A session that recorded nothing of the file (an earlier build's) needs the file to hold
    // the image as it is restored.
    bool matches =
        now.bytes >= 0 &&
        (recorded ? now == *recorded : content == ImageFileContent(CopyImage(*this, path), false));
    if (matches) {
        Seen = now;
        ReadOnly = !platform::CanReplaceFile(path);
        if (!reloaded) TakeLock(path); // the load took it
    } else {
        NotItsFile = 1;
        ReadOnly = 1;
        platform::Trace("Disk image %s is not the file the session saw: restored write-protected\n",
                        path.c_str());
        QueueDiskAlert(m, {"The disk image " + path +
                               " is not the file the session was frozen with: its image is "
                               "restored write-protected, and nothing is written to the file "
                               "until it is loaded again.",
                           "OK"});
        ShowDiskWriteAlerts(m);
    }
    if (ReadOnly || HeldElsewhere || ProtectSwitch) Protect = 1;
}

int SDrive::CloseImage(Machine& m, const std::string* path) {
    if (!path || !HasDisk()) return 1;
    if (!Modified || NotItsFile) {
        ReleaseImage();
        ShowDiskBootPage(m);
        return 0;
    }
    WaitForDiskWrites(m); // a write-back of this image under way lands first
    std::vector<DiskAlert> alerts;
    int failed = WriteBackImage(CopyImage(*this, *path), alerts);
    ReleaseImage();
    ShowDiskBootPage(m);
    for (DiskAlert& alert : alerts)
        QueueDiskAlert(m, std::move(alert));
    ShowDiskWriteAlerts(m);
    return failed ? 2 : 0;
}
