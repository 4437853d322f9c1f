// NIB images, the raw nibbles of 35 tracks, and the detection of image files by size.
#include <new>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/track_bits.h"
#include "cards/disk_ii/write_back.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

bool IsNibImageSize(const ImageHead& head) {
    return head.size == NibImageBytes;
}

// Gives 0 for a match, as the readers do for success. It asks the whole table, so a file of NIB
// size that an earlier row recognises gives 1.
int DetectNIBImage(platform::File& file) {
    return ImageKindOfFile(file) == NibImage ? 0 : 1;
}

int DetectImage(const std::string& path) {
    platform::File file;
    return OpenImageFile(file, path).empty() ? ImageKindOfFile(file) : NoImage;
}

int SDrive::ReadNIBImage(Machine&, platform::File& file, const std::string& path) {
    if (DetectNIBImage(file) != 0) return 1;
    std::unique_ptr<uint8_t[]> nibbles(new (std::nothrow) uint8_t[NibImageBytes]);
    // A short read returns before the drive is touched, so the image it held stays.
    if (nibbles && !ReadImageBytes(file, nibbles.get(), NibImageBytes)) return 1;
    if (!nibbles) {
        // Without memory the drive ends up empty, as it does when LoadNibBytes runs out.
        ReleaseImage();
        return ReportNoMemoryFor(path);
    }
    if (LoadNibBytes(nibbles.get(), path) != 0) return 1;
    platform::Trace("NIB image recognised\n");
    return 0;
}

int SDrive::LoadNibBytes(const uint8_t* nibbles, const std::string& path) {
    ReleaseImage();
    // No sync bytes are widened, so each nibble takes 8 bits and a track's stride equals its
    // length in nibbles. The fields below are set only once the tracks exist.
    if (!SetNibbleTracks(*this, nibbles, NibTracks, NibTrackLength, false))
        return ReportNoMemoryFor(path);
    TrackCount = NibTracks;
    TrackLength = NibTrackLength;
    ImageKind = NibImage;
    BitPosition = 0;
    // Row 2 of SkewArray is neither the DOS nor the ProDOS order.
    SkewRow = 2;
    return 0;
}

std::vector<uint8_t> NibFileContent(const ImageCopy& copy, bool) {
    // A NIB file is the nibbles the tracks read back as.
    return TrackNibbles(copy.bits.data(), copy.trackBits, copy.trackStride, copy.trackLength);
}
