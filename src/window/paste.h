// Typing a text on the emulated keyboard, one key each time the program has read the last.
#pragma once

#include <QString>
#include <string>

struct Machine;

// The keys of a text: lower case as upper case, CR, LF and CR LF as one Return (byte 10),
// tabs kept, other control characters and anything outside ASCII left out.
std::string PasteKeys(const QString& text);

// Types the text's keys after those still waiting (the machine latches them).
void TypeText(Machine& m, const QString& text);
// Keys of the pastes still waiting to be typed.
size_t PendingPasteKeys(const Machine& m);
// Forgets the keys still waiting.
void CancelPaste(Machine& m);
