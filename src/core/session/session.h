// Frozen sessions: the whole machine and the cards with their states in one chunked
// little-endian file.
#pragma once

struct Machine;

#include <string>

#include "core/session/card_chunk.h"

// The text of the header chunk.
extern const char* const FreezePrologue;

// Writes a session to path; 0 when the file was written in full, 1 (with a trace line) when it
// could not be created or written. On the machine's thread.
int FreezeSession(Machine& m, const std::string& path);
// Restores the machine from the session at path; 1 (with a trace line) when the file cannot be
// opened; 2 (with a trace line and an alert that says why) when it is refused, the machine left
// as it was: a chunk cut short or damaged, a machine state missing, cards the lookup does not
// know, states they refuse, or a list of cards this program cannot read; else 0. The whole
// file is read and checked before anything of the machine changes. On the machine's thread.
int RestoreSession(Machine& m, const std::string& path, CardLookup lookup = FindCardKind);
