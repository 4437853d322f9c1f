// The file name the screenshot panel suggests.
#pragma once

#include <string>

// The name of the image (its file name without the extension; "tarvelin" without an image) and
// ".png", numbered "NAME-2.png", "NAME-3.png"... past the files the directory already holds.
std::string SuggestedScreenshotName(const std::string& image, const std::string& directory);
