#pragma once

#include "Base/Clock.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace Quillora::Tests {

// A words model on a fresh data folder, and the route into its rooms.
class WordsFixture : public testing::Test {
protected:
    QString directory() const { return folder.path() + QStringLiteral("/Quillora"); }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        1000.0, QDateTime(QDate(2025, 3, 7), QTime(14, 0), Qt::UTC));
    WordsModel words { directory(), clock };
    WordsRoute route { words };
};

} // namespace Quillora::Tests
