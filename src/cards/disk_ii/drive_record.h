// The Disk II's part of a frozen session: one record a drive, written from the drive, read and
// checked whole before anything of the drive changes, then put in the drive; and what each drive
// last saw of its image's file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/session/field_io.h"

namespace drive_record {
constexpr int64_t kFixedPart = 26; // the fields before the image and the list
constexpr uint8_t kHasImage = 0xFF;
constexpr int64_t kFileRecordBytes = 1 + 1 + 8 + 8 + 8; // number, kHasImage, digest, size, time
constexpr int32_t kMaxStoredTracks = 255;               // the record's track count is one byte
constexpr uint32_t kMaxPathBytes = 4096;                // with the NUL
} // namespace drive_record

// Whether the record of the drive carries its track image.
// Only DSK and NIB images are stored; an image of another kind is loaded again from its file.
inline bool ImageStored(const SDrive& drive) {
    return drive.HasDisk() && (drive.ImageKind == DskImage || drive.ImageKind == NibImage) &&
           drive.TrackCount > 0 && drive.TrackCount <= drive_record::kMaxStoredTracks;
}

// Appends the drive's record.
void FreezeDrive(SessionBytes& out, const SDrive& drive);
// Appends what the drive last saw of its file.
void FreezeFileSeen(SessionBytes& out, const SDrive& drive);

struct DriveFields {
    uint8_t number = 0, phases = 0;
    uint16_t halfTrack = 0;
    uint8_t lastPhase = 0, motorOn = 0, protect = 0, writeMode = 0, latch = 0;
    uint32_t position = 0;
    uint8_t imageKind = 0, trackCount = 0;
    uint32_t trackLength = 0;
    uint8_t hasImage = 0, skewRow = 0;
    uint16_t listSize = 0, listIndex = 0;
    uint8_t modified = 0;
};

struct DriveRecord {
    DriveFields fields;
    std::unique_ptr<uint8_t[]> image;
    std::vector<std::string> playlist;
};

// Reads the record of drive `number`. False when it does not fit or breaks a rule of the
// drive's; then the reader's position is unknown.
bool ReadDriveRecord(StateReader& in, int number, DriveRecord& record);
// Puts a record ReadDriveRecord took in the drive (whose list has been freed).
void PutDriveRecord(SDrive& drive, DriveRecord& record);

// What the session recorded of a drive's image file; false when the record is damaged.
struct FileRecord {
    FileSeen seen;
    bool recorded = false;
};
bool ReadFileRecord(StateReader& in, int number, FileRecord& record);
