/*
 * Turns the launch environment into a few facts and words them for the user. PrivacyFacts::from
 * resolves the providers once; the lede, the claims and the notice then read only the facts, so
 * they agree with each other as long as they are given the same ones. The remaining functions word
 * counts, sizes and short messages from plain values and do not need the facts.
 */
#include "SettingsRoom/PrivacyFacts.h"

#include "Interface/Strings.h"
#include "Polish/ProviderSelection.h"
#include "Updates/UpdateStatus.h"

#include <cmath>

namespace Quillora {

using namespace Qt::StringLiterals;

PrivacyFacts PrivacyFacts::from(const Environment &environment)
{
    const ResolvedProviders providers = ProviderSelection::resolve(environment);
    PrivacyFacts facts;
    // Without a default case the compiler can point out a provider that is not handled here. A
    // value that matches no case keeps the initial quilloraService, so the facts then say that
    // speech leaves rather than that it stays.
    switch (providers.transcription) {
    case TranscriptionProvider::onDevice:
        facts.speech = SpeechGoesTo::thisComputer;
        break;
    case TranscriptionProvider::assemblyAI:
        facts.speech = SpeechGoesTo::assemblyAI;
        break;
    case TranscriptionProvider::quillora:
        facts.speech = SpeechGoesTo::quilloraService;
        break;
    }
    // Every polish choice but "none" is polished by the service on the dictation's road.
    facts.textToService = providers.polish != PolishProvider::none;
    facts.updateCheckAtLaunch
        = updateCheckRequested(environment.value(u"QUILLORA_UPDATE_CHECK_NOW"_s));
    return facts;
}

namespace PrivacyCopy {

QString accountLede(const PrivacyFacts &facts)
{
    switch (facts.speech) {
    case PrivacyFacts::SpeechGoesTo::thisComputer:
        return Strings::get(facts.textToService ? u"account.lede_on_device_polished"
                                                : u"account.lede_on_device");
    case PrivacyFacts::SpeechGoesTo::assemblyAI:
        return Strings::get(facts.textToService ? u"account.lede_assemblyai_polished"
                                                : u"account.lede_assemblyai");
    case PrivacyFacts::SpeechGoesTo::quilloraService:
        // Leaves the switch for the shared return below, so this wording is the same whether or
        // not textToService is set.
        break;
    }
    return Strings::get(u"account.lede_service");
}

QList<PrivacyClaimFacts> claims(const PrivacyFacts &facts)
{
    // Starts as the on-device row. The other cases replace value, detail and isFault together; a
    // new destination has to change all three, or the row would go on saying that the voice never
    // leaves.
    PrivacyClaimFacts voice { u"Your voice"_s, u"Never leaves"_s,
                              u"Recognised on this computer. The audio is never written to disk "
                              u"and never sent anywhere."_s,
                              false };
    switch (facts.speech) {
    case PrivacyFacts::SpeechGoesTo::thisComputer:
        break;
    case PrivacyFacts::SpeechGoesTo::assemblyAI:
        voice.value = u"Sent away"_s;
        voice.detail = u"Recording is streamed to AssemblyAI for transcription, because "_s
            + ProviderSelection::transcriptionVariable + u" names it."_s;
        // The fault flag marks data leaving this computer, not something that failed.
        voice.isFault = true;
        break;
    case PrivacyFacts::SpeechGoesTo::quilloraService:
        voice.value = u"Sent away"_s;
        voice.detail = u"Recording is streamed to the Quillora service for transcription. The "
                       u"audio is never written to disk on this computer."_s;
        voice.isFault = true;
        break;
    }
    PrivacyClaimFacts words { u"Your words"_s, u"Never leaves"_s,
                              u"Polishing is off, because "_s + ProviderSelection::polishVariable
                                  + u" turns it off: your words are typed as they were "
                                    u"recognised, and nothing is sent to polish them."_s,
                              false };
    // The row above is worded for polishing switched off, so all three fields change here too. The
    // test does not look at speech: words can be sent away while the voice stays on this computer.
    if (facts.textToService) {
        words.value = u"Sent away"_s;
        words.detail = u"The transcript is sent to the Quillora service to be polished."_s;
        words.isFault = true;
    }
    // Only the end of the sentence depends on the environment; the row's value stays "Nothing" and
    // it is not marked as a fault either way.
    const QString updates = facts.updateCheckAtLaunch
        ? u"and no update check but the one at launch that QUILLORA_UPDATE_CHECK_NOW asks for."_s
        : u"and no update check unless you ask for one."_s;
    PrivacyClaimFacts rest { u"Everything else"_s, u"Nothing"_s,
                             u"No analytics, no crash reports, no licence check, "_s + updates,
                             false };
    return { voice, words, rest };
}

std::optional<QString> noticeTitle(const PrivacyFacts &facts)
{
    // Tested first, because each single test below would also match when both leave and would name
    // only one of them.
    if (facts.speechLeaves() && facts.textLeaves())
        return u"Your speech and your words are leaving this computer."_s;
    if (facts.speechLeaves())
        return u"Your speech is leaving this computer."_s;
    if (facts.textLeaves())
        return u"Your words are leaving this computer."_s;
    return std::nullopt;
}

QString noticeMessage(const PrivacyFacts &facts)
{
    // The opening sentence depends on where speech goes, then one step is added for each thing
    // that leaves. When both leave, the steps are joined as "Set … to `onDevice` and … to `none`".
    // The text asks for a relaunch because the facts describe the environment the process was
    // launched with.
    QString message;
    if (facts.speech == PrivacyFacts::SpeechGoesTo::assemblyAI)
        message = u"A cloud provider was named in the environment this app was launched with. "_s;
    else
        message = u"Dictation uses the Quillora service unless the environment this app was "
                  u"launched with chooses otherwise. "_s;
    QStringList steps;
    if (facts.speechLeaves())
        steps << u"`"_s + ProviderSelection::transcriptionVariable + u"` to `onDevice`"_s;
    if (facts.textLeaves())
        steps << u"`"_s + ProviderSelection::polishVariable + u"` to `none`"_s;
    // With nothing to change, the opening sentence stands alone; going on would give "Set ,
    // relaunch".
    if (steps.isEmpty())
        return message;
    return message + u"Set "_s + steps.join(u" and "_s)
        + u", relaunch, and everything stays on this computer."_s;
}

QString historyState(std::optional<qint64> rows)
{
    // No value differs from zero: a history that was counted and is empty reads "0 entries".
    if (!rows)
        return u"Not open"_s;
    return QString::number(*rows) + (*rows == 1 ? u" entry"_s : u" entries"_s);
}

QString usageState(qsizetype days)
{
    if (days <= 0)
        return u"Nothing counted yet"_s;
    return QString::number(days) + (days == 1 ? u" day"_s : u" days"_s);
}

QString byteCount(qint64 bytes)
{
    // Takes zero and negative sizes together, so the branches below see only positive numbers.
    if (bytes <= 0)
        return u"Zero KB"_s;
    if (bytes == 1)
        return u"1 byte"_s;
    if (bytes < 1000)
        return QString::number(bytes) + u" bytes"_s;
    // Units are decimal, 1000 bytes to the KB, and this range is rounded to whole KB: 12,345 bytes
    // give "12 KB".
    if (bytes < 1000 * 1000)
        return QString::number(std::llround(double(bytes) / 1000.0)) + u" KB"_s;
    const char *units[] = { "MB", "GB", "TB" };
    double value = double(bytes) / 1e6;
    int unit = 0;
    // 999.95 is the point where one decimal would round up to "1000.0". 999,960,000 bytes start as
    // 999.96 MB, are divided once more and read "1.0 GB". The limit on unit keeps the index inside
    // the array, so larger sizes stay in TB.
    while (value >= 999.95 && unit < 2) {
        value /= 1000.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + u' ' + QLatin1String(units[unit]);
}

QString diagnosticsState(std::optional<qint64> bytes)
{
    if (!bytes)
        return u"Not written"_s;
    return byteCount(*bytes);
}

QString eraseQuestion(const QString &title)
{
    return u"Erase "_s + title.toLower() + u'?';
}

QString polishTrouble(const QString &reason)
{
    // The reason is put in lower case to run on after the dash, and a full stop follows it, so it
    // should be passed without one of its own.
    return u"Polishing isn't available — "_s + reason.toLower()
        + u". Nothing is sent anywhere in its place: your words are inserted exactly as you said "
          u"them."_s;
}

} // namespace PrivacyCopy

} // namespace Quillora
