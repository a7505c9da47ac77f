#pragma once

// A speller for views that need one and tests that do not look at spelling: the machine has no
// dictionary, so nothing is checked.

#include "Spelling/Speller.h"

namespace Quillora::Tests {

class NoDictionaries final : public SpellingDictionaries {
public:
    QString missingDictionary(const QString &) const override
    {
        return QStringLiteral("There are no dictionaries here.");
    }
    bool isCorrect(const QString &, QStringView) override { return true; }
    QStringList suggestions(const QString &, const QString &) override { return {}; }
};

struct TestSpeller {
    NoDictionaries dictionaries;
    Speller speller { dictionaries, QString() };
};

} // namespace Quillora::Tests
