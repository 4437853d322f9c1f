// One drive's record in the disk chunk of a frozen session: written from a drive, read and
// checked whole before anything of the drive changes, then put in the drive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/platform/files.h"
#include "core/session/field_io.h"

// Appends the drive's record.
void GelDiskDrive(SessionBytes& out, const SDrive* drive);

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

// Reads the record of drive `number` at the file's position, which must end by `end`. False
// when it does not fit or breaks a rule of the drive's; then the file's position is unknown.
bool ReadDriveRecord(platform::File* file, int64_t end, int number, DriveRecord& record);
// Puts a record ReadDriveRecord took in the drive (whose list has been freed).
void PutDriveRecord(SDrive* drive, DriveRecord& record);
