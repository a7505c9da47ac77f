#pragma once

#include "Base/Environment.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// What leaves this computer, worked out from the providers a dictation really uses as the
// process was launched: the recording goes to the recogniser the environment chose (this
// computer's own, AssemblyAI, or the Quillora service), and the transcript is polished by the
// Quillora service unless polishing is off. Only variable names are ever shown, never a value.
struct PrivacyFacts {
    enum class SpeechGoesTo { thisComputer, assemblyAI, quilloraService };

    SpeechGoesTo speech = SpeechGoesTo::quilloraService;
    // The transcript is sent to the Quillora service to be polished.
    bool textToService = true;
    // "QUILLORA_UPDATE_CHECK_NOW" asks for a check at launch.
    bool updateCheckAtLaunch = false;

    bool speechLeaves() const { return speech != SpeechGoesTo::thisComputer; }
    bool textLeaves() const { return textToService; }

    static PrivacyFacts from(const Environment &environment);
    friend bool operator==(const PrivacyFacts &, const PrivacyFacts &) = default;
};

// One row of "What leaves this computer".
struct PrivacyClaimFacts {
    QString title;
    QString value;
    QString detail;
    bool isFault = false;
    friend bool operator==(const PrivacyClaimFacts &, const PrivacyClaimFacts &) = default;
};

namespace PrivacyCopy {

// The account page's opening sentence: where the recording and the transcript go, and that the
// account connects Quillora to the service.
QString accountLede(const PrivacyFacts &facts);
// "Your voice", "Your words" and "Everything else", in that order.
QList<PrivacyClaimFacts> claims(const PrivacyFacts &facts);
// The title of the notice over the claims; none when nothing leaves.
std::optional<QString> noticeTitle(const PrivacyFacts &facts);
// Its message, inline Markdown (variable names in code spans).
QString noticeMessage(const PrivacyFacts &facts);

// The kept things' states.
// "0 entries", "1 entry", "2 entries"; "Not open" when the history cannot be counted.
QString historyState(std::optional<qint64> rows);
// "1 day", "3 days"; "Nothing counted yet" without days.
QString usageState(qsizetype days);
// The log's size as a byte count ("Zero KB", "512 bytes", "12 KB", "1.4 MB"); "Not written"
// when there is no size to read.
QString diagnosticsState(std::optional<qint64> bytes);
QString byteCount(qint64 bytes);
// "Erase usage counts?"
QString eraseQuestion(const QString &title);
// The text of the strip shown while the polish engine is unavailable, for its reason.
QString polishTrouble(const QString &reason);

} // namespace PrivacyCopy

} // namespace Quillora
