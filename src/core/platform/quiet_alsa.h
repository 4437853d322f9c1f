// The ALSA library's own error lines ("ALSA lib confmisc.c:...") kept off standard error: it
// prints them while SDL probes the audio devices, through a handler the program replaces.
#pragma once

namespace platform {

// Gives the ALSA library a handler that prints nothing, once; false (and nothing done) when the
// library is not on the system.
bool QuietAlsaErrors();

} // namespace platform
