// The output filters: symmetric FIRs over the new samples preceded by 12 history samples.
#pragma once

constexpr int FilterHistory = 12;

// Fills out[0..1023] from work[0..1035] with the taps of `level` (1, 2 or 3).
void ApplyFilter(int level, const float* work, float* out);
