/*
 * Keeps the list of loaded images in order, words its menu labels and stores it as numbered texts
 * in the preferences. The list is a plain vector held by the caller: a change made by
 * AddRecentImage reaches the preferences only through WriteRecentImages.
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
    // Only the path is compared, so a file loaded into the other drive moves to the front with its
    // new drive.
    std::erase_if(recent, [&](const RecentImage& kept) { return kept.path == image.path; });
    recent.insert(recent.begin(), image);
    if (recent.size() > RecentImagesKept) recent.resize(RecentImagesKept);
}

std::vector<std::string> RecentImageLabels(const std::vector<RecentImage>& recent) {
    // Without a slash find_last_of gives npos, npos + 1 wraps to 0 and the whole path is the name.
    auto leaf = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };
    std::vector<std::string> labels;
    for (const RecentImage& image : recent) {
        std::string name = leaf(image.path);
        bool shared = std::count_if(recent.begin(), recent.end(), [&](const RecentImage& other) {
                          return leaf(other.path) == name;
                      }) > 1;
        std::string folder = image.path.substr(0, image.path.size() - name.size());
        // "/disks/a.dsk" gives "/disks", while for "/a.dsk" the folder stays "/".
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        labels.push_back(name + (shared ? " in " + folder : "") + " (Disk " +
                         std::to_string(image.drive) + ")");
    }
    return labels;
}

std::vector<RecentImage> ReadRecentImages(const Preferences& preferences) {
    std::vector<RecentImage> recent;
    for (int entry = 0; entry < RecentImagesKept; entry++) {
        std::string text = preferences.Text(KeyOf(entry));
        // The shortest entry accepted is like "1 x"; a skipped one leaves no gap, as the later
        // ones move up.
        if (text.size() < 3 || (text[0] != '1' && text[0] != '2') || text[1] != ' ') continue;
        recent.push_back({text[0] - '0', text.substr(2)});
    }
    return recent;
}

void WriteRecentImages(const std::vector<RecentImage>& recent, Preferences& preferences) {
    // Keys past the end of the list are removed, or a shorter list would leave old entries to be
    // read back.
    for (int entry = 0; entry < RecentImagesKept; entry++) {
        if (entry < static_cast<int>(recent.size()))
            preferences.SetText(KeyOf(entry),
                                std::to_string(recent[entry].drive) + " " + recent[entry].path);
        else
            preferences.Remove(KeyOf(entry));
    }
}
