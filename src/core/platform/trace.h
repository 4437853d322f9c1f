// Diagnostic trace lines. Every subsystem writes them through Trace; the programs send them
// nowhere unless asked (--trace FILE, or TARVELIN_TRACE=FILE), tests install a sink of their
// own (standard output by default).
#pragma once

#include <string>

namespace platform {

// Receives one formatted trace text, newline included as the caller wrote it.
using TraceSink = void (*)(const char* text);

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; nullptr restores standard output.
void SetTraceSink(TraceSink sink);

// The sink that writes to standard output, and the one that drops every line.
void TraceToStdout(const char* text);
void DiscardTrace(const char* text);

// The programs' choice: the file of --trace when given (path), else the one TARVELIN_TRACE
// names, else nowhere. The file (only a regular one) is created or emptied and each line written
// to it as it comes; false, with the reason, when it cannot be written (the lines then go
// nowhere).
bool ChooseTraceFile(const std::string& path, std::string* error);
// Closes the trace file: false, with the reason, when a line could not be written into it.
bool CloseTraceFile(std::string* error);

} // namespace platform
