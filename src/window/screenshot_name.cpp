/*
 * Builds a name from the image's file name and counts up until the directory holds no such file.
 */
#include "window/screenshot_name.h"

#include "core/platform/files.h"

std::string SuggestedScreenshotName(const std::string& image, const std::string& directory) {
    std::string base = image.empty() ? "tarvelin" : platform::LeafName(image);
    // "game.v1.dsk" becomes "game.v1"; a dot in first place is kept, so the base cannot become
    // empty here.
    if (size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    std::string name = base + ".png";
    for (int number = 2; platform::PathExists(platform::JoinPath(directory, name)); number++)
        name = base + "-" + std::to_string(number) + ".png";
    return name;
}
