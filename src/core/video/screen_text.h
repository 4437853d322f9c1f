// The displayed text page as characters.
#pragma once

#include <string>

struct Machine;

// Row 0-23 of the displayed text page, 40 characters, trailing spaces kept.
std::string DisplayedTextLine(Machine& m, int row);
// True when one row of the displayed text page contains text.
bool DisplayedTextContains(Machine& m, const std::string& text);
