// The Disk II drives: one record per drive, its track image and its list of image files.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SDrive {
  public:
    int32_t Number = 0;
    uint8_t Phase[4] = {0, 0, 0, 0}; // stepper magnets on/off
    std::atomic<int32_t> HalfTrack{0};
    int32_t LastPhase = 0;
    std::atomic<uint8_t> MotorOn{0};
    uint8_t Protect = 1;
    uint8_t WriteMode = 0;
    uint8_t Latch = 0xFF;
    int32_t Position = 0;  // nibble index within the track under the head
    int32_t ImageKind = 0; // 0 no image, 1 DSK, 2 NIB
    int32_t TrackCount = 0;
    int32_t TrackLength = 0;            // 6108 (DSK) or 6656 (NIB)
    std::unique_ptr<uint8_t[]> Nibbles; // null: no disk in the drive
    int32_t SkewRow = 0;
    int32_t PlaylistSize = 0;
    std::vector<std::string> Playlist; // full paths, PlaylistSize of them
    int32_t PlaylistIndex = 0;
    uint8_t Modified = 0;
    std::atomic<uint8_t> MotorChanged{0}; // the panel has to show a new motor state
    std::atomic<uint8_t> HeadMoved{0};    // the panel has to show a new head position
};

extern SDrive Drive1, Drive2;
extern SDrive* pdDrive;  // the selected drive
extern uint8_t SelDrive; // 0 drive 1, 1 drive 2
extern std::atomic<uint8_t> TurboDisk;
