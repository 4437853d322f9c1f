// Writes the seeds of the session fuzz targets: whole sessions for session_fuzz into the first
// directory, drive records without their track images for drive_record_fuzz into the second.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/drive_record.h"
#include "core/machine/machine.h"
#include "core/session/session.h"

namespace {

using Bytes = std::vector<char>;

// The session goes through the file at path because FreezeSession writes only to a file; each call
// replaces what the last one left there. A failed freeze gives an empty result.
Bytes Freeze(Machine& m, const std::string& path) {
    if (FreezeSession(m, path) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Save(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The session without its machine chunk (and that chunk's CRC): small inputs keep the fuzzer
// fast.
Bytes WithoutMachine(Bytes bytes) {
    // The offset skips everything ahead of the machine chunk. The erased span is 6 + 98335 + 4 =
    // 98345 bytes, the chunk's last 4 being its CRC. These sizes are fixed here, so they must
    // change along with the session format.
    size_t machine = 6 + std::strlen(FreezePrologue) + 6 + 4;
    bytes.erase(bytes.begin() + long(machine), bytes.begin() + long(machine + 6 + 98335 + 4));
    return bytes;
}

// The drive's record as drive_record_fuzz takes it: the track image left out.
Bytes RecordWithoutImage(const SDrive& drive) {
    SessionBytes record;
    FreezeDrive(record, drive);
    Bytes bytes(record.begin(), record.end());
    if (drive.HasDisk()) {
        // The image starts at byte 30 of the record. TrackCount * TrackLength bytes go, and
        // whatever follows them moves down to that offset. A drive with no disk has nothing to
        // cut.
        long image = 26 + 4;
        bytes.erase(bytes.begin() + image,
                    bytes.begin() + image + long(drive.TrackCount) * drive.TrackLength);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_session_seeds SESSION-DIR RECORD-DIR\n");
        return 2;
    }
    std::string dir = argv[1], records = argv[2];
    // Lies among the seeds, so it is removed at the end.
    std::string scratch = dir + "/.scratch";
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    InitDisk(Disk6(m));
    Save(dir + "/empty-drives", Freeze(m, scratch));
    Save(dir + "/empty-drives-no-machine", WithoutMachine(Freeze(m, scratch)));

    // From here the drives' state builds up from seed to seed, so the order of the blocks matters:
    // the NIB session below still carries these lists. PlaylistSize is set by hand to match each
    // list.
    Disk6(m).Drive1.Playlist = {"/nonexistent/one.dsk", "/nonexistent/two.dsk"};
    Disk6(m).Drive1.PlaylistSize = 2;
    Disk6(m).Drive1.PlaylistIndex = 1;
    Disk6(m).Drive1.Phase[1] = Disk6(m).Drive1.Phase[3] = 1;
    Disk6(m).Drive2.Playlist = {"/nonexistent/three.nib"};
    Disk6(m).Drive2.PlaylistSize = 1;
    Save(dir + "/lists-no-machine", WithoutMachine(Freeze(m, scratch)));

    Disk6(m).Drive2.ImageKind = NibImage;
    Disk6(m).Drive2.TrackCount = NibTracks;
    Disk6(m).Drive2.TrackLength = NibTrackLength;
    // The zeroed buffer lives only until this statement ends, and its size must match the count
    // and length set above.
    Disk6(m).Drive2.SetImageNibbles(std::vector<uint8_t>(NibImageBytes).data());
    Disk6(m).Drive2.Modified = 1;
    Save(dir + "/nib-image-no-machine", WithoutMachine(Freeze(m, scratch)));
    Save(records + "/nib-image", RecordWithoutImage(Disk6(m).Drive2));

    Disk6(m).Drive1.ImageKind = DskImage;
    Disk6(m).Drive1.TrackCount = DskMinTracks;
    Disk6(m).Drive1.TrackLength = DskTrackLength;
    Disk6(m).Drive1.SetImageNibbles(
        std::vector<uint8_t>(size_t{DskMinTracks} * DskTrackLength).data());
    // A head position other than the start, so that the record holds nonzero values here.
    Disk6(m).Drive1.HalfTrack = 30;
    Disk6(m).Drive1.SetNibblePosition(100);
    Save(records + "/dsk-image", RecordWithoutImage(Disk6(m).Drive1));
    Disk6(m).Drive1.Init(1);
    Save(records + "/no-image", RecordWithoutImage(Disk6(m).Drive1));
    Disk6(m).Drive1.Init(1);
    // Drive 2 is still marked Modified; Init drops its image without a write-back.
    Disk6(m).Drive2.Init(2);
    std::remove(scratch.c_str());
    return 0;
}
