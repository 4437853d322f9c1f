// Reading a drive's record and what it saw of its file in a frozen session, checked against the
// drive's rules.
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cards/disk_ii/drive_record.h"
#include "core/platform/trace.h"
#include "core/session/field_io.h"

using namespace drive_record;

namespace {

// The field's type sets how many bytes are taken, so changing a type in DriveFields changes the
// layout read.
template <typename T> void Read(StateReader& in, T& field) {
    field = static_cast<T>(in.Get(sizeof(T)));
}

// Has to follow the order of the writes in FreezeDrive; ReadDriveRecord has already made sure that
// the fixed part is there.
void ReadFixedFields(StateReader& in, DriveFields& f) {
    Read(in, f.number);
    Read(in, f.phases);
    Read(in, f.halfTrack);
    Read(in, f.lastPhase);
    Read(in, f.motorOn);
    Read(in, f.protect);
    Read(in, f.writeMode);
    Read(in, f.latch);
    Read(in, f.position);
    Read(in, f.imageKind);
    Read(in, f.trackCount);
    Read(in, f.trackLength);
    Read(in, f.hasImage);
    Read(in, f.skewRow);
    Read(in, f.listSize);
    Read(in, f.listIndex);
    Read(in, f.modified);
}

// The geometry of an image the loaders could have built.
bool ImageGeometryValid(const DriveFields& f, uint32_t imageSize) {
    // A DSK image may have more tracks than the minimum, while a NIB image has exactly NibTracks.
    // In both cases the size must equal tracks times length.
    bool dsk =
        f.imageKind == DskImage && f.trackLength == DskTrackLength && f.trackCount >= DskMinTracks;
    bool nib =
        f.imageKind == NibImage && f.trackLength == NibTrackLength && f.trackCount == NibTracks;
    return (dsk || nib) && imageSize == uint32_t{f.trackCount} * f.trackLength;
}

// Checks the fields against each other before anything is built from them. The kinds are compared
// as numbers, so the order of their constants matters: those above NibImage, up to D13Image, pass
// only without a stored image. Position 0 is allowed even when the track length is 0, and an empty
// list must have index 0.
bool FieldsValid(int number, const DriveFields& f) {
    bool lengthKnown =
        f.trackLength == 0 || f.trackLength == DskTrackLength || f.trackLength == NibTrackLength;
    return f.number == number && f.lastPhase <= 3 && f.skewRow < std::size(SkewArray) &&
           f.imageKind <= D13Image && (f.imageKind <= NibImage || !f.hasImage) && lengthKnown &&
           (f.position == 0 || f.position < f.trackLength) &&
           (f.listSize == 0 ? f.listIndex == 0 : f.listIndex < f.listSize);
}

// A list entry: the path and its NUL, nothing after the NUL.
bool ReadPath(StateReader& in, std::string& path) {
    // The length is held against the limit and the bytes left before memory is taken for it.
    auto length = static_cast<uint32_t>(in.Get(4));
    if (!in.ok || length == 0 || length > kMaxPathBytes || !in.Left(length)) return false;
    std::vector<char> bytes(length);
    if (!in.Take(bytes.data(), length)) return false;
    // The first NUL must be the last byte: with length 4, "A", NUL, "B", NUL is refused because
    // the first is at 1, not 3. A missing NUL gives null and is refused too.
    if (std::memchr(bytes.data(), '\0', length) != bytes.data() + length - 1) return false;
    path.assign(bytes.data(), length - 1);
    return true;
}

} // namespace

// Fills only the record and leaves the drive alone, so a refused session changes no drive here;
// PutDriveRecord does that as a separate step. After false the record may be partly filled.
bool ReadDriveRecord(StateReader& in, int number, DriveRecord& record) {
    DriveFields& f = record.fields;
    if (!in.Left(kFixedPart)) return false;
    ReadFixedFields(in, f);
    if (!FieldsValid(number, f)) return false;
    if (f.hasImage) {
        auto imageSize = static_cast<uint32_t>(in.Get(4));
        // The size has to match the geometry and the bytes left before it is allocated.
        if (!in.ok || !ImageGeometryValid(f, imageSize) || !in.Left(imageSize)) return false;
        record.image = std::make_unique<uint8_t[]>(imageSize);
        if (!in.Take(record.image.get(), imageSize)) return false;
    }
    // Bounds the list before the resize makes room for it.
    if (f.listSize > MaxPlaylistSize) return false;
    record.playlist.resize(f.listSize);
    for (std::string& path : record.playlist)
        if (!ReadPath(in, path)) return false;
    return true;
}

bool ReadFileRecord(StateReader& in, int number, FileRecord& record) {
    if (!in.Left(kFileRecordBytes)) return false;
    // Declarators are evaluated left to right, so the bytes come in the order FreezeFileSeen wrote
    // them.
    uint64_t drive = in.Get(1), has = in.Get(1);
    uint64_t digest = in.Get(8), bytes = in.Get(8), modified = in.Get(8);
    if (drive != static_cast<uint64_t>(number) || (has != 0 && has != kHasImage)) return false;
    record.seen = {digest, static_cast<int64_t>(bytes), static_cast<int64_t>(modified)};
    // False when the drive had seen no file; the zeros in `seen` then mean nothing.
    record.recorded = has == kHasImage;
    return true;
}

// Applies a record that ReadDriveRecord accepted; it does not check the fields again. The playlist
// is moved out, so the record cannot be applied twice.
void PutDriveRecord(SDrive& drive, DriveRecord& record) {
    const DriveFields& f = record.fields;
    for (int k = 0; k < 4; k++)
        drive.Phase[k] = (f.phases >> k) & 1;
    // A head beyond the last track of the image stops at it.
    int32_t innerLimit = 2 * (record.image ? f.trackCount : kMaxStoredTracks) - 2;
    // With an image of 35 tracks the limit is 2 * 35 - 2 = 68, so a stored half track of 70
    // becomes 68.
    drive.HalfTrack.store(f.halfTrack < innerLimit ? f.halfTrack : innerLimit);
    // A head rests on a quarter track only while the two magnets either side of it are on: the
    // session's magnets say whether it does.
    int32_t half = 2 * drive.HalfTrack.load();
    // Counted in quarter tracks: half track 10 is 20, and the head is a quarter past when its
    // resting place is 21. Phase and HalfTrack must be set by now.
    drive.QuarterPast = half < 2 * innerLimit && HeadRestingPlace(drive.Phase, half) == half + 1;
    drive.LastPhase = f.lastPhase;
    drive.MotorOn.store(f.motorOn ? 1 : 0);
    drive.Protect = f.protect ? 1 : 0;
    drive.WriteMode = f.writeMode ? 1 : 0;
    // This and the fields zeroed below are not in the record, so they start afresh.
    drive.LoadMode = 0;
    drive.Latch = f.latch;
    drive.HeldOne = 0;
    drive.ZeroRun = 0;
    drive.JustLoaded = 0;
    drive.NextCell = -1;
    drive.ImageKind = f.imageKind;
    // SetImageNibbles is handed only the nibbles, so the track count and length are stored first.
    drive.TrackCount = f.trackCount;
    drive.TrackLength = static_cast<int32_t>(f.trackLength);
    // Drops the old tracks, so that a record without an image does not leave them in the drive.
    drive.Bits.clear();
    drive.TrackBits.clear();
    if (record.image && !drive.SetImageNibbles(record.image.get()))
        platform::Trace("Restore: no memory for the image of drive %d\n", drive.Number);
    drive.SetNibblePosition(static_cast<int32_t>(f.position));
    drive.SkewRow = f.skewRow;
    drive.PlaylistSize = f.listSize;
    drive.Playlist = std::move(record.playlist);
    drive.PlaylistIndex = f.listIndex;
    drive.Modified = f.modified ? 1 : 0;
    // Both flags are raised even if the restored motor and head match what the drive had.
    drive.MotorChanged.store(1);
    drive.HeadMoved.store(1);
}
