// Typing a text on the emulated keyboard, one key each time the program has read the last.
#pragma once

#include <QString>
#include <string>

struct Machine;

// The keys of a text: lower case as upper case, CR, LF and CR LF as one Return (byte 10),
// tabs kept, other control characters and anything outside ASCII left out.
std::string PasteKeys(const QString& text);

// Queues the text's keys after those still waiting; they are latched into m's keyboard from the
// GUI thread.
void TypeText(Machine& m, const QString& text);
// Keys still waiting to be typed.
size_t PendingPasteKeys();
// Forgets the keys still waiting.
void CancelPaste();
