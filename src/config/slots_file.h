// The slots file: which card sits in which slot, as lines of text ("slot6 = Disk II") in the
// user settings directory, beside the settings file.
#pragma once

#include <string>
#include <vector>

#include "machine/card.h"

std::string SlotsFilePath();

// The layout the text gives, starting from the default one. Lines "slotN = NAME" (N 0-7; an
// empty NAME empties the slot), blank lines and "#" comments; every other line, and a name that
// is no card's, is left out with its reason in *problems.
SlotLayout ParseSlotLayout(const std::string& text, std::vector<std::string>* problems);
std::string FormatSlotLayout(const SlotLayout& layout);

// Reads the file at path: the default layout when there is none. A file that cannot be read,
// or a line left out, is said in *problems (with the path).
SlotLayout LoadSlotLayout(const std::string& path, std::vector<std::string>* problems);
// Writes the layout over the file, crash-safe; false with the reason in *error.
bool SaveSlotLayout(const std::string& path, const SlotLayout& layout, std::string* error);
