#pragma once

#include "Delivery/CommandPlan.h"

#include "Commands/CommandSettings.h"
#include "History/CaptureRouter.h"
#include "Notes/NotesSettings.h"
#include "Words/Snippet.h"

#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace Quillora::DeliveryPlanner {

// What the rules read, each only when it is needed (the stores are read from disk).
struct Inputs {
    // The voice-command settings; none when commands are not available at all.
    const CommandSettings *commands = nullptr;
    // The snippets in force (enabled, not deleted).
    std::function<QList<Snippet>()> snippets;
    std::function<std::shared_ptr<const NotesSettings>()> notesSettings;
};

// The plan for a polished text of a dictation aimed at `aim` whose raw transcript was `spoken`:
// commands are read from what was said, pressed as keys in an application and written as
// characters in the notebook; snippets spoken and kept by the polish are expanded. The reasons
// for what was done or skipped are appended to `lines` for the diagnostics log.
CommandPlan plan(const QString &polished, const CaptureAim &aim, const QString &spoken,
                 const Inputs &inputs, QStringList *lines);

// The notes settings' verdict on recording a dictation, as the history's router takes it.
CaptureDecision captureDecision(const NoteCaptureDecision &decision);
// "appAndHistory(…)", "rescued(…)", "note(openNote)", "appOnly(…)": for the diagnostics line.
QString destinationName(const CaptureDestination &destination);

} // namespace Quillora::DeliveryPlanner
