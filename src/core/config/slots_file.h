// The slots file: which card sits in which slot, as lines of text ("slot6 = Disk II") in the
// user settings directory, beside the settings file.
#pragma once

#include <string>
#include <vector>

#include "core/machine/card.h"

struct Machine;

std::string SlotsFilePath();

// The layout the text gives, starting from the default one. Lines "slotN = NAME" (N 0-7; an
// empty NAME empties the slot), blank lines and "#" comments. A line that names a card moves it
// from its default slot, unless a line gives it there too (two Disk IIs). Every other line, a
// name that is no card's and a slot given twice are left out, each with its line, its reason and
// what the slot gets instead in *problems.
SlotLayout ParseSlotLayout(const std::string& text, std::vector<std::string>* problems);
std::string FormatSlotLayout(const SlotLayout& layout);

// Reads the file at path: the default layout when there is none. A file that cannot be read,
// or a line left out, is said in *problems (with the path).
SlotLayout LoadSlotLayout(const std::string& path, std::vector<std::string>* problems);
// Writes the layout over the file, crash-safe; false with the reason in *error.
bool SaveSlotLayout(const std::string& path, const SlotLayout& layout, std::string* error);

// At start, before the machine starts: installs the layout of the slots file, each problem
// shown in an alert.
void InstallSlotsFile(Machine& m);
// Writes the machine's layout to the slots file, unless the file gives that layout already. 0,
// or 1 after an alert.
int SaveSlotsFile(Machine& m);
