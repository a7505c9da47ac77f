/*
 * Builds vocabulary, correction and snippet rows for tests, their times counted in seconds from
 * one fixed UTC instant, so a test can write an expected time as a plain number.
 */
#pragma once

#include "Words/Snippet.h"
#include "Words/VocabularyRow.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace Quillora::Tests {

// A fixed day to count row times from, in whole seconds plus milliseconds.
inline QDateTime at(double seconds)
{
    // The cast drops what is finer than a millisecond: at(1.5) is 1500 ms after 14:00 UTC.
    return QDateTime(QDate(2025, 3, 7), QTime(14, 0), Qt::UTC).addMSecs(qint64(seconds * 1000));
}

inline QUuid fixedID(int n)
{
    // Different n differ in the first field alone, and the same n gives the same id in each run.
    return QUuid(uint(n), 0x1234, 0x5678, 0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78);
}

inline CorrectionPair pair(QString heard, QString written, bool enabled = true)
{
    // The id is random, so two calls with equal texts still make two different rows.
    CorrectionPair p;
    p.id = QUuid::createUuid();
    p.heard = std::move(heard);
    p.written = std::move(written);
    p.isEnabled = enabled;
    p.addedAt = at(0);
    p.updatedAt = at(0);
    return p;
}

inline VocabularyEntry word(QString phrase, double added = 0,
                            std::optional<double> lastUsed = std::nullopt)
{
    VocabularyEntry e;
    e.id = QUuid::createUuid();
    e.phrase = std::move(phrase);
    e.addedAt = at(added);
    e.updatedAt = at(added);
    if (lastUsed)
        e.lastUsedAt = at(*lastUsed);
    return e;
}

inline Snippet snippet(QString trigger, QString expansion, bool insideSentence = true)
{
    Snippet s;
    s.id = QUuid::createUuid();
    s.trigger = std::move(trigger);
    s.expansion = std::move(expansion);
    s.matchesInsideSentence = insideSentence;
    s.addedAt = at(0);
    s.updatedAt = at(0);
    return s;
}

} // namespace Quillora::Tests
