/*
 * Smooths a block of samples with one of three fixed filters. The level picks both a row of taps
 * and the loop length that applies it, so the zeros that pad the shorter rows are not read.
 */
#include "core/sound/speaker_filters.h"

#include <array>

#include "core/sound/speaker.h"

namespace {

using Taps = std::array<double, FilterHistory>;

// Levels 1 to 3; out[i] sums taps[j] * work[i + j].
constexpr Taps FilterTaps[3] = {
    {0.25, 0.25, 0.25, 0.25},                                                       // light
    {-0.03, 0, 0.087, 0.197, 0.271, 0.271, 0.197, 0.087, 0, -0.03},                 // medium
    {-0.045, 0, 0.036, 0.112, 0.188, 0.234, 0.234, 0.188, 0.112, 0.036, 0, -0.045}, // heavy
};

template <int Length> void Convolve(const Taps& taps, const float* work, float* out) {
    // At i = 1023 the longest filter reads up to work[1034], within the 1036 samples given.
    for (int i = 0; i < SpkSamples; i++) {
        long double sum = 0;
        for (int j = 0; j < Length; j++)
            sum += taps[j] * static_cast<long double>(work[i + j]);
        out[i] = static_cast<float>(sum);
    }
}

} // namespace

void ApplyFilter(int level, const float* work, float* out) {
    switch (level) {
    case 1: Convolve<4>(FilterTaps[0], work, out); break;
    case 2: Convolve<10>(FilterTaps[1], work, out); break;
    case 3: Convolve<12>(FilterTaps[2], work, out); break;
    // Any other level leaves out unwritten.
    default: break;
    }
}
