// Diagnostic trace lines. Every subsystem writes them through Trace; the program chooses where
// they go (standard output by default) and tests install a sink of their own.
#pragma once

namespace platform {

// Receives one formatted trace text, newline included as the caller wrote it.
using TraceSink = void (*)(const char* text);

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; nullptr restores standard output.
void SetTraceSink(TraceSink sink);

// The sink that writes to standard output.
void TraceToStdout(const char* text);

} // namespace platform
