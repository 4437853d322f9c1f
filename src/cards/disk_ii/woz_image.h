// WOZ images (versions 1, 2 and 2.1): the chunks of a file, checked, and a file built from
// bit-stream tracks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int WozQuarterTracks = 160;
constexpr uint8_t WozNoTrack = 0xFF;
// The longest track taken: two turns of a disk at the standard bit timing.
constexpr int32_t WozMaxTrackBits = 131072;

// Where one track's data lies in the file.
struct WozTrack {
    size_t offset = 0;
    int32_t bits = 0;  // bit count of a bit stream; bytes of flux data for a flux track
    size_t bytes = 0;  // bytes of the bit stream or the flux data
    bool flux = false; // named by the FLUX chunk: flux timings, not bits
};

struct WozLayout {
    int version = 0;                             // 1 or 2 (2.1 files say 2)
    size_t info = 0;                             // offset of the INFO chunk's data (60 bytes)
    std::array<uint8_t, WozQuarterTracks> map{}; // track of each quarter track, WozNoTrack: none
    std::vector<WozTrack> tracks;
    bool writeProtected = false;
    int bootFormat = 0; // 0 unknown, 1 16-sector, 2 13-sector, 3 both
    int bitTiming = 32; // 125 ns units per bit
    std::string title;  // META's title
};

// Checks the file and finds its chunks: empty when it is a WOZ image a Disk II reads, else
// what is wrong, naming the chunk ("TRKS chunk: track 3 runs past the end of the file").
std::string ParseWoz(const uint8_t* data, size_t size, WozLayout* layout);

// Puts the CRC of everything after the 12-byte header into the header.
void SetWozCrc(std::vector<uint8_t>& file);

// What a built WOZ 2 file holds beyond its tracks.
struct WozDescription {
    std::array<uint8_t, WozQuarterTracks> map{};
    bool writeProtected = false;
    int bootFormat = 1;
    std::string meta; // the META chunk's text, none when empty
};

// A WOZ 2 file of these bit-stream tracks (track i: bits[i] bits from byte i * stride).
std::vector<uint8_t> BuildWoz(const WozDescription& description, const uint8_t* bits,
                              const std::vector<int32_t>& trackBits, int32_t stride);

// The map of a disk whose track t is stream t, seen also a quarter track either side.
std::array<uint8_t, WozQuarterTracks> WholeTrackMap(int tracks);
