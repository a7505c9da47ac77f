#pragma once

// A desktop test on the X display it runs on, with a home folder of its own for the profile the
// application makes; the process's HOME comes back when the test ends.

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace Quillora::Tests {

class HomeOnTheDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_FAIL() << "needs the X display the test runs on";
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override { qputenv("HOME", savedHome); }

    const QByteArray savedHome = qgetenv("HOME");
    QTemporaryDir home;
};

} // namespace Quillora::Tests
