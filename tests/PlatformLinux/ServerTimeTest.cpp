#include "linux/Keys/X11ServerTime.h"

#include <gtest/gtest.h>

using Quillora::X11::ServerTime;

namespace ServerTimeCases {

// Keys keep the distance the server saw between them, however late each was read, and none is
// placed after it was read.
TEST(ServerTime, KeysKeepTheServersSpacingWhateverTheirReadingDelay)
{
    ServerTime time;
    // Pressed at server 10.000 s, read on the other clock at 500.010 (10 ms late).
    EXPECT_DOUBLE_EQ(time.map(10000, 500.010), 500.010);
    // Let go 150 ms later, read 700 ms late: placed 150 ms after the press.
    EXPECT_NEAR(time.map(10150, 500.860), 500.160, 1e-9);
    // Read with less delay than any before: the offset follows it, and the key is placed where
    // it was read.
    EXPECT_NEAR(time.map(10400, 500.402), 500.402, 1e-9);
    EXPECT_LE(time.map(10500, 500.600), 500.600);
}

TEST(ServerTime, TheMillisecondCounterWrapsWithoutAJump)
{
    ServerTime time;
    const double before = time.map(0xFFFFFF00u, 100.0);
    const double after = time.map(0x00000010u, 100.5);
    EXPECT_NEAR(after - before, 0.272, 1e-9);
}

} // namespace ServerTimeCases
