/*
 * Decides where a finished dictation is recorded, from whether insertion succeeded, what had focus
 * and the capture decision. The factories each fill only the field their kind uses and leave the
 * others empty, and route returns the first case that applies. The result's kind then tells
 * appName whether the application's name may be shown.
 */
#include "History/CaptureRouter.h"

using namespace Qt::StringLiterals;

namespace Quillora {

CaptureDestination CaptureDestination::appAndHistory(std::optional<QString> bundleID)
{
    CaptureDestination destination(Kind::appAndHistory);
    destination.m_bundleID = std::move(bundleID);
    return destination;
}

CaptureDestination CaptureDestination::rescued(std::optional<QString> bundleID)
{
    CaptureDestination destination(Kind::rescued);
    destination.m_bundleID = std::move(bundleID);
    return destination;
}

CaptureDestination CaptureDestination::note(NoteTarget target)
{
    CaptureDestination destination(Kind::note);
    destination.m_noteTarget = target;
    return destination;
}

CaptureDestination CaptureDestination::appOnly(CaptureDecision reason)
{
    CaptureDestination destination(Kind::appOnly);
    destination.m_reason = std::move(reason);
    return destination;
}

namespace CaptureRouter {

CaptureDestination route(bool insertionSucceeded, bool editorHasFocus, bool quilloraIsFrontmost,
                         const CaptureDecision &decision,
                         const std::optional<QString> &frontmostBundleID)
{
    // Comes first so that no later case, neither a note nor a rescue, can record text from a
    // secure field.
    if (decision.kind() == CaptureDecision::Kind::skippedSecureField)
        return CaptureDestination::appOnly(decision);
    // Editor focus alone is enough, and it also picks the open note over a new one.
    if (quilloraIsFrontmost || editorHasFocus)
        return CaptureDestination::note(editorHasFocus ? NoteTarget::openNote
                                                       : NoteTarget::newNote);
    // Tested before the decision, so a failed insertion reaches the history even for an excluded
    // application or with capture off.
    if (!insertionSucceeded)
        return CaptureDestination::rescued(frontmostBundleID);
    if (decision.kind() == CaptureDecision::Kind::capture)
        return CaptureDestination::appAndHistory(frontmostBundleID);
    // Left here are an excluded application and capture switched off; the decision travels along
    // as the reason.
    return CaptureDestination::appOnly(decision);
}

QString appName(const CaptureDestination &destination, const std::optional<QString> &localizedName)
{
    if (destination.writesToHistory() && localizedName)
        return *localizedName;
    return u"Quillora"_s;
}

} // namespace CaptureRouter

} // namespace Quillora
