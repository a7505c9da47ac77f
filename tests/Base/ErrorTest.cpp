/*
 * Checks that an error gives the same text as a QString and as UTF-8 bytes, and that describe()
 * turns an exception pointer into text. An Error or a standard exception yields its own message; a
 * null pointer and a thrown int share one general text.
 */
#include "Base/Error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace Quillora;

TEST(Error, DescriptionAndUtf8WhatAgree)
{
    const QString text = QStringLiteral("Couldn’t reach Quillora — try again…");
    const Error error(text);
    EXPECT_EQ(error.description(), text);
    EXPECT_STREQ(error.what(), text.toUtf8().constData());

    // Copies carry their own text (what() must not point into a destroyed original).
    const Error copy = [&] {
        const Error original(QStringLiteral("é"));
        return original;
    }();
    EXPECT_STREQ(copy.what(), "é");

    const CancelledError cancelled;
    EXPECT_FALSE(cancelled.description().isEmpty());
    EXPECT_GT(std::strlen(cancelled.what()), 0u);
}

TEST(Error, DescribeNamesEveryKindOfFailure)
{
    const QString general = describe(nullptr);
    EXPECT_FALSE(general.isEmpty());
    EXPECT_EQ(describe(std::make_exception_ptr(Error(QStringLiteral("Café closed.")))),
              QStringLiteral("Café closed."));
    EXPECT_EQ(describe(std::make_exception_ptr(std::runtime_error("disk full"))),
              QStringLiteral("disk full"));
    // An int carries no message, so this must match the text for a null pointer.
    EXPECT_EQ(describe(std::make_exception_ptr(42)), general);
}
