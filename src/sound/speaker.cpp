#include "sound/speaker.h"

std::atomic<int32_t> SpkFilter{1};

// No sound player yet: toggles and slices make no sound.
void Speak() {}
void SpeakLoop(int64_t) {}
