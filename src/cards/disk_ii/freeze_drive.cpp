// Writing a drive's record and what it saw of its file in a frozen session.

#include <vector>

#include "cards/disk_ii/drive_record.h"
#include "core/platform/trace.h"
#include "core/session/field_io.h"

using drive_record::kHasImage;

// The fixed fields go out in the order ReadFixedFields takes them back, so a field added, moved or
// widened here has to change there too. A disk whose image is not stored is only traced: the
// record is still written, with an image flag of 0.
void FreezeDrive(SessionBytes& out, const SDrive& drive) {
    bool stored = ImageStored(drive);
    if (drive.HasDisk() && !stored)
        platform::Trace("Freeze: the image of drive %d (%d tracks) is not stored\n", drive.Number,
                        drive.TrackCount);
    // Magnet k goes to bit k, so magnets 0 and 1 on give 3; PutDriveRecord unpacks them the same
    // way.
    uint8_t phases = 0;
    for (int k = 0; k < 4; k++)
        if (drive.Phase[k]) phases |= static_cast<uint8_t>(1 << k);

    WriteInt8(out, static_cast<uint8_t>(drive.Number));
    WriteInt8(out, phases);
    // No quarter track is written: PutDriveRecord works it out from the magnets.
    WriteInt16(out, static_cast<uint16_t>(drive.HalfTrack.load()));
    WriteInt8(out, static_cast<uint8_t>(drive.LastPhase));
    WriteInt8(out, drive.MotorOn.load() ? 1 : 0);
    WriteInt8(out, drive.Protect ? 1 : 0);
    WriteInt8(out, drive.WriteMode ? 1 : 0);
    WriteInt8(out, drive.Latch);
    WriteInt32(out, static_cast<uint32_t>(drive.NibblePosition()));
    WriteInt8(out, static_cast<uint8_t>(drive.ImageKind));
    WriteInt8(out, static_cast<uint8_t>(drive.TrackCount));
    WriteInt32(out, static_cast<uint32_t>(drive.TrackLength));
    WriteInt8(out, stored ? kHasImage : 0);
    WriteInt8(out, static_cast<uint8_t>(drive.SkewRow));
    WriteInt16(out, static_cast<uint16_t>(drive.Playlist.size()));
    WriteInt16(out, static_cast<uint16_t>(drive.PlaylistIndex));
    WriteInt8(out, drive.Modified ? 1 : 0);
    if (stored) {
        // The tracks as the nibbles they read back as, the form of the image files.
        std::vector<uint8_t> nibbles = drive.ImageNibbles();
        // Present only under the image flag; ReadDriveRecord refuses a size other than track count
        // times track length.
        WriteInt32(out, static_cast<uint32_t>(nibbles.size()));
        WriteBytes(out, nibbles.data(), nibbles.size());
    }
    for (const std::string& path : drive.Playlist) {
        // The length counts the NUL that ReadPath demands as the last byte: a path of 5 characters
        // has length 6.
        WriteInt32(out, static_cast<uint32_t>(path.size() + 1));
        WriteString(out, path.c_str());
    }
}

void FreezeFileSeen(SessionBytes& out, const SDrive& drive) {
    // A negative byte count means nothing was seen; zeros then fill the fields, so the record
    // keeps its length.
    bool seen = drive.HasDisk() && drive.Seen.bytes >= 0;
    WriteInt8(out, static_cast<uint8_t>(drive.Number));
    WriteInt8(out, seen ? kHasImage : 0);
    WriteInt64(out, seen ? drive.Seen.digest : 0);
    WriteInt64(out, static_cast<uint64_t>(seen ? drive.Seen.bytes : 0));
    WriteInt64(out, static_cast<uint64_t>(seen ? drive.Seen.modifiedNs : 0));
}
