// libFuzzer target: the DSK decoder over an arbitrary track image. The first byte picks the
// sector order and the track number, the rest is the track's nibbles, of any length.
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Quiet(); // the decoder traces the odd fields it meets
    if (size < 2) return 0;
    // A track image with `tracks` copies of the input track: the decoder meets every track
    // number it may find in the address fields.
    int32_t tracks = 1 + (data[0] >> 2) % 4;
    int32_t length = static_cast<int32_t>(size - 1);
    std::vector<uint8_t> nibbles;
    for (int t = 0; t < tracks; t++)
        nibbles.insert(nibbles.end(), data + 1, data + size);
    std::vector<uint8_t> bytes(static_cast<size_t>(tracks) * DskTrackBytes);
    DecodeDskImage(nibbles.data(), tracks, length, data[0] & 3, bytes.data(), false);
    return 0;
}
