// File > Open Recent: the last images loaded, newest first, each with the drive it went into.
#pragma once

#include <string>
#include <vector>

class Preferences;

struct RecentImage {
    int drive = 1;
    std::string path;
    bool operator==(const RecentImage&) const = default;
};

constexpr int RecentImagesKept = 10;

// An image loaded: first in the list, once (an earlier entry of the same file goes), at most
// RecentImagesKept entries.
void AddRecentImage(std::vector<RecentImage>& recent, const RecentImage& image);

// The menu's text of each entry: "NAME (Disk N)", and "NAME in FOLDER (Disk N)" where another
// entry has a file of the same name.
std::vector<std::string> RecentImageLabels(const std::vector<RecentImage>& recent);

// The keys "recent.1" ... "recent.10", each "DRIVE PATH"; entries that are not are left out.
std::vector<RecentImage> ReadRecentImages(const Preferences& preferences);
void WriteRecentImages(const std::vector<RecentImage>& recent, Preferences& preferences);
