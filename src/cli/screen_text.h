// The displayed text page as characters.
#pragma once

#include <string>

// Row 0-23 of the displayed text page, 40 characters, trailing spaces kept.
std::string DisplayedTextLine(int row);
// True when one row of the displayed text page contains text.
bool DisplayedTextContains(const std::string& text);
