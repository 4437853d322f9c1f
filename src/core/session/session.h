// Frozen sessions: the whole machine, both drives and the cards in one chunked little-endian
// file.
#pragma once

struct Machine;

#include <string>

#include "cards/disk_ii/disk.h"
#include "core/platform/files.h"
#include "core/session/card_chunk.h"

// The text of the header chunk.
extern const char* const GelPrologue;

// Writes a session to path; 0 when the file was written in full, 1 (with a trace line) when it
// could not be created or written. On the machine's thread.
int Gel(Machine& m, const std::string& path);
// Restores the machine from the session at path; 1 (with a trace line) when the file cannot be
// opened; 2 (with a trace line and an alert that says why) when it holds cards the lookup does
// not know, states they refuse, or a list of cards this program cannot read, the machine left
// as it was; else 0, also for a damaged file, of which it restores what passes every check. The
// On the machine's thread.
int Degel(Machine& m, const std::string& path, CardLookup lookup = FindCardKind);

// Writes one drive record at the file's position.
void GelDiskDrive(platform::File* file, const SDrive* drive);
// Reads one drive record, which must end by `end`, into the drive (whose list has been freed).
// A record that breaks a rule leaves the drive empty, with a trace line. Returns false when the
// record's extent could not be determined, so that nothing after it in the chunk can be read.
bool DegelDiskDrive(platform::File* file, SDrive* drive, int64_t end);
