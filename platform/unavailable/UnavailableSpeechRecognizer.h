#pragma once

#include "SpeechRecognizer.h"

namespace Quillora {

// Stands in where no recogniser model is installed: no locales, and nothing starts.
class UnavailableSpeechRecognizer final : public SpeechRecognizer {
public:
    explicit UnavailableSpeechRecognizer(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    QStringList supportedLocales() const override { return {}; }
    ActionResult begin(const QString &, const QStringList &) override
    {
        return ActionResult::failed;
    }
    void feed(const QByteArray &) override { }
    void end() override { }
    void cancel() override { }

private:
    QString m_reason;
};

} // namespace Quillora
