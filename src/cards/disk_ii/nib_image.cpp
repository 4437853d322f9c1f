// NIB images, the raw nibbles of 35 tracks, and the detection of image files by size.
#include <new>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/track_bits.h"
#include "cards/disk_ii/write_back.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

bool IsNibImageSize(int64_t size) {
    return size == NibImageBytes;
}

int64_t NibImageFileBytes(int32_t tracks) {
    return int64_t{tracks} * NibTrackLength;
}

int DetectNIBImage(platform::File& file) {
    return ImageKindOfSize(file.Size()) == NibImage ? 0 : 1;
}

int DetectImage(const std::string& path) {
    platform::File file;
    return OpenImageFile(file, path).empty() ? ImageKindOfSize(file.Size()) : NoImage;
}

int SDrive::ReadNIBImage(Machine&, platform::File& file, const std::string& path) {
    if (DetectNIBImage(file) != 0) return 1;
    std::unique_ptr<uint8_t[]> nibbles(new (std::nothrow) uint8_t[NibImageBytes]);
    if (nibbles && !ReadImageBytes(file, nibbles.get(), NibImageBytes)) return 1;
    ReleaseImage();
    if (!nibbles || !SetNibbleTracks(*this, nibbles.get(), NibTracks, NibTrackLength, false))
        return ReportNoMemoryFor(path);
    TrackCount = NibTracks;
    TrackLength = NibTrackLength;
    ImageKind = NibImage;
    BitPosition = 0;
    SkewRow = 2;
    platform::Trace("Fichier NIB reconnu\n");
    return 0;
}

std::vector<uint8_t> NibFileContent(const ImageCopy& copy, bool) {
    // A NIB file is the nibbles the tracks read back as.
    return TrackNibbles(copy.bits.data(), copy.trackBits, copy.trackStride, copy.trackLength);
}
