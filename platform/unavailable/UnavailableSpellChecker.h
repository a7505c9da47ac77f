#pragma once

#include "SpellChecker.h"

namespace Quillora {

// No checker on this machine: every language lacks a dictionary, for the one reason given.
class UnavailableSpellChecker final : public SpellChecker {
public:
    explicit UnavailableSpellChecker(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return { false, m_reason }; }
    QString missingDictionary(const QString &) const override { return m_reason; }
    bool isCorrect(const QString &, QStringView) override { return true; }
    QStringList suggestions(const QString &, const QString &) override { return {}; }

private:
    QString m_reason;
};

} // namespace Quillora
