/*
 * Keeps the recent list free of repeated paths and stores it in the preferences under numbered
 * keys, each a drive digit, a space and the path.
 */
#include "window/recent_images.h"

#include <algorithm>

#include "core/config/preferences.h"

namespace {
std::string KeyOf(int entry) {
    return "recent." + std::to_string(entry + 1);
}
} // namespace

void AddRecentImage(std::vector<RecentImage>& recent, const RecentImage& image) {
    // Matched by path alone: an image loaded into the other drive moves to the front with its new
    // drive.
    std::erase_if(recent, [&](const RecentImage& kept) { return kept.path == image.path; });
    recent.insert(recent.begin(), image);
    if (recent.size() > RecentImagesKept) recent.resize(RecentImagesKept);
}

std::vector<RecentImage> ReadRecentImages(const Preferences& preferences) {
    std::vector<RecentImage> recent;
    for (int entry = 0; entry < RecentImagesKept; entry++) {
        std::string text = preferences.Text(KeyOf(entry));
        // The shortest entry has three characters, as in "1 a"; a skipped key leaves no gap in the
        // list.
        if (text.size() < 3 || (text[0] != '1' && text[0] != '2') || text[1] != ' ') continue;
        recent.push_back({text[0] - '0', text.substr(2)});
    }
    return recent;
}

void WriteRecentImages(const std::vector<RecentImage>& recent, Preferences& preferences) {
    for (int entry = 0; entry < RecentImagesKept; entry++) {
        // Slots past the end are removed, so a shorter list leaves no old entries behind.
        if (entry < static_cast<int>(recent.size()))
            preferences.SetText(KeyOf(entry),
                                std::to_string(recent[entry].drive) + " " + recent[entry].path);
        else
            preferences.Remove(KeyOf(entry));
    }
}
