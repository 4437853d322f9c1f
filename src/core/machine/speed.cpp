/*
 * Converts slider positions to kHz and back over joined linear stretches in integer arithmetic:
 * position 50 gives 1500, and 1500 gives 50.
 */
#include "core/machine/processor_thread.h"

// The speed slider: positions 0-100 from 1 kHz to 8 MHz.
int MagicSpeed(int p) {
    // The added 1 keeps position 0 at 1 kHz, the least SetSpeed accepts.
    if (p < 20) return 500 * p / 20 + 1;
    if (p < 40) return 500 * p / 20;
    if (p < 60) return 1000 * (p - 20) / 20;
    if (p < 80) return 2000 * (p - 40) / 20;
    if (p <= 100) return 4000 * (p - 60) / 20;
    return 1000;
}

int InvMagicSpeed(int s) {
    if (s < 1000) return 20 * s / 500;
    if (s < 2000) return 20 * (s + 1000) / 1000;
    if (s < 4000) return 20 * (s + 4000) / 2000;
    if (s <= 8000) return 20 * (s + 12000) / 4000;
    return 50;
}
