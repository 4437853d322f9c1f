/*
 * Checks the slider's position-to-speed mapping at chosen points, and that the inverse returns
 * each position from 0 to 100.
 */
#include <gtest/gtest.h>

#include "core/machine/processor_thread.h"

namespace {

TEST(SpeedSlider, PositionsAndSpeeds) {
    struct Case {
        int position, speed;
    } cases[] = {{0, 1},     {19, 476},  {20, 500},   {39, 975},  {40, 1000},
                 {60, 2000}, {80, 4000}, {100, 8000}, {101, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(MagicSpeed(c.position), c.speed) << c.position;
    // A speed between two positions gives the lower one: 999 lies between 975 and 1000.
    EXPECT_EQ(InvMagicSpeed(999), 39);
    EXPECT_EQ(InvMagicSpeed(1023), 40);
    EXPECT_EQ(InvMagicSpeed(8001), 50);
    for (int p = 0; p <= 100; p++)
        EXPECT_EQ(InvMagicSpeed(MagicSpeed(p)), p) << p;
}

} // namespace
