// The held input keys: one key per channel and pitch, and the lowest of them as keys
// come and go on several channels.
#include "engine/HeldKeys.h"

#include <gtest/gtest.h>

namespace
{
TEST (HeldKeys, TheLowestFollowsPressesAndReleasesOnEveryChannel)
{
    HeldKeys keys;
    EXPECT_EQ (keys.lowest(), -1);

    EXPECT_TRUE (keys.press (0, 60));
    EXPECT_TRUE (keys.press (1, 55));
    EXPECT_TRUE (keys.press (0, 55));
    EXPECT_FALSE (keys.press (0, 55)); // already held on that channel
    EXPECT_TRUE (keys.press (3, 72));
    EXPECT_EQ (keys.count(), 4);
    EXPECT_EQ (keys.lowest(), 55);

    EXPECT_TRUE (keys.release (1, 55)); // 55 is still held on channel 1
    EXPECT_EQ (keys.lowest(), 55);
    EXPECT_TRUE (keys.release (0, 55));
    EXPECT_EQ (keys.lowest(), 60);
    EXPECT_FALSE (keys.release (0, 55));
    EXPECT_TRUE (keys.release (0, 60));
    EXPECT_EQ (keys.lowest(), 72);
    EXPECT_TRUE (keys.press (2, 0));
    EXPECT_EQ (keys.lowest(), 0);

    keys.clear();
    EXPECT_EQ (keys.count(), 0);
    EXPECT_EQ (keys.lowest(), -1);
    EXPECT_TRUE (keys.press (15, 127));
    EXPECT_EQ (keys.lowest(), 127);
}
} // namespace
