#pragma once

#include <QtCore/QString>

#include <optional>

namespace Quillora {

// Whether a finished dictation may be recorded, decided from the notes and capture settings.
class CaptureDecision final {
public:
    enum class Kind { capture, skippedSecureField, skippedExcludedApp, skippedCaptureOff };

    static CaptureDecision capture() { return { Kind::capture, {} }; }
    static CaptureDecision skippedSecureField() { return { Kind::skippedSecureField, {} }; }
    static CaptureDecision skippedExcludedApp(QString bundleID)
    {
        return { Kind::skippedExcludedApp, std::move(bundleID) };
    }
    static CaptureDecision skippedCaptureOff() { return { Kind::skippedCaptureOff, {} }; }

    Kind kind() const { return m_kind; }
    // The excluded application of skippedExcludedApp; empty otherwise.
    const QString &bundleID() const { return m_bundleID; }

    bool operator==(const CaptureDecision &other) const = default;

private:
    CaptureDecision(Kind kind, QString bundleID)
        : m_kind(kind)
        , m_bundleID(std::move(bundleID))
    {
    }
    Kind m_kind;
    QString m_bundleID;
};

// Which note a dictation spoken into this application goes to.
enum class NoteTarget { openNote, newNote };

// Where a finished dictation is recorded.
class CaptureDestination final {
public:
    enum class Kind { appAndHistory, rescued, note, appOnly };

    static CaptureDestination appAndHistory(std::optional<QString> bundleID);
    static CaptureDestination rescued(std::optional<QString> bundleID);
    static CaptureDestination note(NoteTarget target);
    static CaptureDestination appOnly(CaptureDecision reason);

    Kind kind() const { return m_kind; }
    // The front application of appAndHistory and rescued.
    const std::optional<QString> &bundleID() const { return m_bundleID; }
    // The target of note.
    std::optional<NoteTarget> noteTarget() const { return m_noteTarget; }
    // Why appOnly records nothing.
    const std::optional<CaptureDecision> &reason() const { return m_reason; }

    bool writesToHistory() const
    {
        return m_kind == Kind::appAndHistory || m_kind == Kind::rescued;
    }
    bool writesToANote() const { return m_kind == Kind::note; }
    bool deservesANotice() const { return m_kind == Kind::rescued; }

    bool operator==(const CaptureDestination &other) const = default;

private:
    explicit CaptureDestination(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    std::optional<QString> m_bundleID;
    std::optional<NoteTarget> m_noteTarget;
    std::optional<CaptureDecision> m_reason;
};

namespace CaptureRouter {
// Secure fields first (recorded nowhere), then dictation into this application (a note), then a
// failed insertion (always rescued), then the decision.
CaptureDestination route(bool insertionSucceeded, bool editorHasFocus, bool quilloraIsFrontmost,
                         const CaptureDecision &decision,
                         const std::optional<QString> &frontmostBundleID);
// The name shown for a destination: the application's for the history destinations when known,
// else "Quillora".
QString appName(const CaptureDestination &destination, const std::optional<QString> &localizedName);
} // namespace CaptureRouter

} // namespace Quillora
