/*
 * Plays a speech recogniser whose results come from the test. begin() opens a session, feed()
 * collects audio until end() or cancel(), and the test sends results through hear(), finish() and
 * fail(). Those three only emit signals: they neither need a running session nor end one.
 */
#pragma once

#include "SpeechRecognizer.h"

namespace Quillora {

// A recogniser the test scripts: say what it heard, fail, flip availability; it keeps the audio.
class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    Availability availability() const override { return m_availability; }
    QStringList supportedLocales() const override { return m_locales; }
    ActionResult begin(const QString &locale, const QStringList &expected = {}) override
    {
        // An unsupported locale fails before anything is changed, so an earlier session and its
        // audio stay as they were.
        if (!m_locales.contains(locale))
            return ActionResult::failed;
        m_locale = locale;
        m_expected = expected;
        // Each successful begin() starts with empty audio, so audio() covers the latest session
        // only.
        m_audio.clear();
        m_running = true;
        m_ended = false;
        return ActionResult::ok;
    }
    void feed(const QByteArray &pcm) override
    {
        // Audio fed before begin(), after end() or after cancel() is dropped silently.
        if (m_running && !m_ended)
            m_audio += pcm;
    }
    void end() override { m_ended = true; }
    // The audio collected so far stays readable, and ended() is not set by a cancel.
    void cancel() override { m_running = false; }

    void hear(const QString &cumulative) { Q_EMIT partial(cumulative); }
    void finish(const QString &cumulative) { Q_EMIT finalResult(cumulative); }
    void fail(const QString &message) { Q_EMIT failed(message); }
    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    bool followsAvailability() const override { return m_followsAvailability; }
    void setFollowsAvailability(bool follows) { m_followsAvailability = follows; }
    // Only sends the signal; call setAvailability() first if the listener should find a new value.
    void announceAvailability() { Q_EMIT availabilityMayHaveChanged(); }
    void setLocales(QStringList locales) { m_locales = std::move(locales); }
    const QByteArray &audio() const { return m_audio; }
    bool ended() const { return m_ended; }

private:
    Availability m_availability = Availability::yes();
    QStringList m_locales { QStringLiteral("en-US") };
    QString m_locale;
    QStringList m_expected;
    QByteArray m_audio;
    bool m_running = false;
    bool m_ended = false;
    bool m_followsAvailability = false;
};

} // namespace Quillora
