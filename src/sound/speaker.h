// The speaker: toggles recorded by the processor thread, turned into sound buffers.
#pragma once

#include <cstdint>

// Records a speaker toggle at the current cycle.
void Speak();
// Called after every slice with the cycles it added to the pacing counter.
void SpeakLoop(int64_t cycles);
