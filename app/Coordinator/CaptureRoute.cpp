#include "CaptureRouting.h"

#include "History/CaptureRouter.h"

using namespace Qt::StringLiterals;

namespace Quillora::CaptureRouting {

namespace {

CaptureDecision toDecision(const Choice &choice)
{
    switch (choice.decision) {
    case Decision::capture:
        break;
    case Decision::skippedSecureField:
        return CaptureDecision::skippedSecureField();
    case Decision::skippedExcludedApp:
        return CaptureDecision::skippedExcludedApp(choice.bundleID);
    case Decision::skippedCaptureOff:
        return CaptureDecision::skippedCaptureOff();
    }
    return CaptureDecision::capture();
}

QString decisionName(const CaptureDecision &decision)
{
    switch (decision.kind()) {
    case CaptureDecision::Kind::capture:
        return u"capture"_s;
    case CaptureDecision::Kind::skippedSecureField:
        return u"skippedSecureField"_s;
    case CaptureDecision::Kind::skippedExcludedApp:
        return u"skippedExcludedApp("_s + decision.bundleID() + u")"_s;
    case CaptureDecision::Kind::skippedCaptureOff:
        break;
    }
    return u"skippedCaptureOff"_s;
}

} // namespace

Route route(bool insertionSucceeded, bool editorHasFocus, bool quilloraIsFrontmost,
            const Choice &choice, const std::optional<QString> &frontmostBundleID)
{
    const CaptureDestination destination
        = CaptureRouter::route(insertionSucceeded, editorHasFocus, quilloraIsFrontmost,
                               toDecision(choice), frontmostBundleID);
    Route result;
    result.bundleID = destination.bundleID();
    const QString bundle = destination.bundleID().value_or(QString());
    switch (destination.kind()) {
    case CaptureDestination::Kind::appAndHistory:
        result.destination = Destination::appAndHistory;
        result.description = u"appAndHistory("_s + bundle + u")"_s;
        break;
    case CaptureDestination::Kind::rescued:
        result.destination = Destination::rescued;
        result.description = u"rescued("_s + bundle + u")"_s;
        break;
    case CaptureDestination::Kind::note: {
        const bool open = destination.noteTarget() == NoteTarget::openNote;
        result.destination = Destination::note;
        result.note = open ? Note::openNote : Note::newNote;
        result.description = open ? u"note(openNote)"_s : u"note(newNote)"_s;
        break;
    }
    case CaptureDestination::Kind::appOnly:
        result.destination = Destination::appOnly;
        result.description = u"appOnly("_s
            + (destination.reason() ? decisionName(*destination.reason()) : QString()) + u")"_s;
        break;
    }
    return result;
}

} // namespace Quillora::CaptureRouting
