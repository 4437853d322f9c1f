#include "sound/speaker.h"

// No sound player yet: toggles and slices make no sound.
void Speak() {}
void SpeakLoop(int64_t) {}
