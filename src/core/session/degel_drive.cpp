// Reading one drive record of a frozen session, checked against the file and the drive's rules.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/trace.h"
#include "core/session/drive_record.h"
#include "core/session/field_io.h"
#include "core/session/session_format.h"

using namespace session_format;

namespace {

// The record has no tags, so the order of these reads is the format: 26 bytes in all. The results
// go unchecked because ReadDriveRecord has made sure of the fixed part's length.
void ReadFixedFields(platform::File* file, DriveFields& f) {
    ReadInt8(file, &f.number);
    ReadInt8(file, &f.phases);
    ReadInt16(file, &f.halfTrack);
    ReadInt8(file, &f.lastPhase);
    ReadInt8(file, &f.motorOn);
    ReadInt8(file, &f.protect);
    ReadInt8(file, &f.writeMode);
    ReadInt8(file, &f.latch);
    ReadInt32(file, &f.position);
    ReadInt8(file, &f.imageKind);
    ReadInt8(file, &f.trackCount);
    ReadInt32(file, &f.trackLength);
    ReadInt8(file, &f.hasImage);
    ReadInt8(file, &f.skewRow);
    ReadInt16(file, &f.listSize);
    ReadInt16(file, &f.listIndex);
    ReadInt8(file, &f.modified);
}

// The geometry of an image the loaders could have built.
bool ImageGeometryValid(const DriveFields& f, uint32_t imageSize) {
    // A DSK image may have more tracks than the minimum, while a NIB image must have its exact
    // count.
    bool dsk =
        f.imageKind == DskImage && f.trackLength == DskTrackLength && f.trackCount >= DskMinTracks;
    bool nib =
        f.imageKind == NibImage && f.trackLength == NibTrackLength && f.trackCount == NibTracks;
    return (dsk || nib) && imageSize == uint32_t{f.trackCount} * f.trackLength;
}

// Checks what can be judged from the fields alone, before any image or list is read; the image's
// geometry is checked apart, and only when there is one.
bool FieldsValid(int number, const DriveFields& f) {
    // Zero passes here for a drive with no image.
    bool lengthKnown =
        f.trackLength == 0 || f.trackLength == DskTrackLength || f.trackLength == NibTrackLength;
    // Kinds above NibImage are taken only without an image. Position 0 is allowed even when the
    // track length is 0, where no position could be below it. An empty list needs index 0; a list
    // of 3 takes 0 to 2.
    return f.number == number && f.lastPhase <= 3 && f.skewRow < std::size(SkewArray) &&
           f.imageKind <= D13Image && (f.imageKind <= NibImage || !f.hasImage) && lengthKnown &&
           (f.position == 0 || f.position < f.trackLength) &&
           (f.listSize == 0 ? f.listIndex == 0 : f.listIndex < f.listSize);
}

// A list entry: the path and its NUL, nothing after the NUL.
bool ReadPath(platform::File* file, int64_t end, std::string& path) {
    if (!BytesLeft(file, end, 4)) return false;
    uint32_t length = 0;
    ReadInt32(file, &length);
    // The length counts the NUL, so 0 cannot be right. It is held to the limit and to the bytes
    // left before the buffer is made.
    if (length == 0 || length > kMaxPathBytes || !BytesLeft(file, end, length)) return false;
    std::vector<char> bytes(length);
    if (file->Read(bytes.data(), length) != length) return false;
    // The first NUL must be the last byte: with length 5 it has to be at offset 4. One found
    // earlier, or none at all, refuses the path.
    if (std::memchr(bytes.data(), '\0', length) != bytes.data() + length - 1) return false;
    path.assign(bytes.data(), length - 1);
    return true;
}

} // namespace

bool ReadDriveRecord(platform::File* file, int64_t end, int number, DriveRecord& record) {
    DriveFields& f = record.fields;
    if (!BytesLeft(file, end, kDriveFixedPart)) return false;
    ReadFixedFields(file, f);
    if (!FieldsValid(number, f)) return false;
    if (f.hasImage) {
        uint32_t imageSize = 0;
        if (!BytesLeft(file, end, 4)) return false;
        ReadInt32(file, &imageSize);
        // The size has to agree with the geometry and fit in the chunk before memory is taken for
        // it.
        if (!ImageGeometryValid(f, imageSize) || !BytesLeft(file, end, int64_t{imageSize}))
            return false;
        record.image = std::make_unique<uint8_t[]>(imageSize);
        if (file->Read(record.image.get(), imageSize) != imageSize) return false;
    }
    // Checked before the resize, so the count in the file cannot make the list longer than a drive
    // allows.
    if (f.listSize > MaxPlaylistSize) return false;
    record.playlist.resize(f.listSize);
    for (std::string& path : record.playlist)
        if (!ReadPath(file, end, path)) return false;
    return true;
}

void PutDriveRecord(SDrive* drive, DriveRecord& record) {
    const DriveFields& f = record.fields;
    // Bit k is phase k: 0x05 turns on phases 0 and 2.
    for (int k = 0; k < 4; k++)
        drive->Phase[k] = (f.phases >> k) & 1;
    // A head beyond the last track of the image stops at it.
    int32_t innerLimit = 2 * (record.image ? f.trackCount : kMaxStoredTracks) - 2;
    // With 35 tracks the limit is 2 * 35 - 2 = 68, so a recorded half track of 70 becomes 68.
    drive->HalfTrack.store(f.halfTrack < innerLimit ? f.halfTrack : innerLimit);
    drive->LastPhase = f.lastPhase;
    drive->MotorOn.store(f.motorOn ? 1 : 0);
    drive->Protect = f.protect ? 1 : 0;
    drive->WriteMode = f.writeMode ? 1 : 0;
    // The record holds nothing for this field or for the five from HeldOne to NextCell except
    // Latch above, so they get fixed starting values instead of keeping those of the previous
    // disk.
    drive->LoadMode = 0;
    drive->Latch = f.latch;
    drive->HeldOne = 0;
    drive->ZeroRun = 0;
    drive->JustLoaded = 0;
    drive->NextCell = -1;
    drive->ImageKind = f.imageKind;
    drive->TrackCount = f.trackCount;
    drive->TrackLength = static_cast<int32_t>(f.trackLength);
    // Emptied even when the record has no image, so no bits of the earlier disk stay behind.
    drive->Bits.clear();
    drive->TrackBits.clear();
    // The call gets a pointer without a size, so the kind and geometry are set above it. A failure
    // is only traced, and the rest of the record still goes in.
    if (record.image && !drive->SetImageNibbles(record.image.get()))
        platform::Trace("Degel: no memory for the image of drive %d\n", drive->Number);
    drive->SetNibblePosition(static_cast<int32_t>(f.position));
    drive->SkewRow = f.skewRow;
    drive->PlaylistSize = f.listSize;
    drive->Playlist = std::move(record.playlist);
    drive->PlaylistIndex = f.listIndex;
    drive->Modified = f.modified ? 1 : 0;
    // Both flags are raised without comparing against the drive's earlier state.
    drive->MotorChanged.store(1);
    drive->HeadMoved.store(1);
}
