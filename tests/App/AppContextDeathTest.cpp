// The composition root stops where it is made, saying why, when a join it always needs is not
// given: a missing platform or clock is never found later, at the first key or sound.

#include "app/AppContext.h"

#include "Base/Clock.h"
#include "fake/FakePlatform.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Quillora;

TEST(AppContextDeathTest, AContextWithoutItsPlatformOrClockStopsWhereItIsMade)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char *name;
        std::function<void(AppContext::Options &)> leaveOut;
        const char *said;
    };
    const Case cases[] = {
        { "no platform", [](AppContext::Options &) {}, "made without a platform" },
        { "no clock",
          [](AppContext::Options &options) {
              options.platform = FakePlatform().platform();
              options.clock = nullptr;
          },
          "null pointer was handed over" },
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                AppContext::Options options;
                options.clock = std::make_shared<ManualClock>();
                options.dataFolder = folder.path();
                options.serviceURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
                c.leaveOut(options);
                AppContext context(std::move(options));
            },
            c.said);
    }
}
