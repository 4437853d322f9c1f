// The speaker: toggles recorded by the processor thread, turned into sound buffers.
#pragma once

#include <atomic>
#include <cstdint>

// Output filter: 0 none, 1 light, 2 medium, 3 heavy.
extern std::atomic<int32_t> SpkFilter;

// Records a speaker toggle at the current cycle.
void Speak();
// Called after every slice with the cycles it added to the pacing counter.
void SpeakLoop(int64_t cycles);
