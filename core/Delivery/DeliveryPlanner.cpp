/*
 * Turns a finished dictation into a CommandPlan. plan() splits on the aim: the notebook goes to
 * pagePlan(), where fired commands become characters, while an application gets them as keystrokes
 * if CommandPolicy allows it. Unless the utterance is discarded, both paths end in snippetPlan(),
 * which builds the returned plan from the text it is handed. Commands are detected in the spoken
 * text and then stripped from the polished one. No state is kept between calls; settings and
 * snippets come in through Inputs.
 */
#include "Delivery/DeliveryPlanner.h"

#include "Commands/CommandDetector.h"
#include "Words/SnippetDetector.h"

using namespace Qt::StringLiterals;

namespace Quillora::DeliveryPlanner {

namespace {

// The log is optional: with a null list the line is dropped and the plan comes out the same.
void note(QStringList *lines, const QString &line)
{
    if (lines)
        lines->append(line);
}

QString decimal(double value)
{
    // Up to 12 significant digits, with ".0" added to whole numbers: 2 gives "2.0", 0.5 stays
    // "0.5", and 1e-07 is left alone because of its exponent.
    QString text = QString::number(value, 'g', 12);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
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

NotesSettings notes(const Inputs &inputs)
{
    // An unset function and a null result both fall back to default settings, so callers need no
    // check of their own.
    if (!inputs.notesSettings)
        return NotesSettings();
    const std::shared_ptr<const NotesSettings> settings = inputs.notesSettings();
    return settings ? *settings : NotesSettings();
}

CommandPlan snippetPlan(const QString &spoken, const QString &polished, const CaptureAim &aim,
                        const Inputs &inputs, QStringList *lines)
{
    // Snippets are fetched first because an empty list ends the work before the notes settings are
    // read.
    const QList<Snippet> snippets = inputs.snippets ? inputs.snippets() : QList<Snippet>();
    if (snippets.isEmpty())
        return CommandPlan::plain(polished);
    const NoteCaptureDecision decision
        = CapturePolicy::decide(notes(inputs), aim.frontmostBundleID, aim.isSecureField);
    // Only these two refusals stop a snippet. skippedCaptureOff is not among them, so snippets
    // still expand when capture is off.
    if (decision.kind == NoteCaptureDecision::Kind::skippedSecureField
        || decision.kind == NoteCaptureDecision::Kind::skippedExcludedApp) {
        note(lines,
             u"snippet · skipped — "_s + decision.reason(aim.appName).value_or(u"refused"_s));
        return CommandPlan::plain(polished);
    }
    // This holds for the notebook too: an aim with editorHasFocus set but no bundle identifier
    // expands nothing.
    if (!aim.frontmostBundleID) {
        note(lines, u"snippet · skipped — nothing says which app is in front"_s);
        return CommandPlan::plain(polished);
    }
    const QList<SnippetMatch> spokenMatches = SnippetDetector::detect(spoken, snippets);
    if (spokenMatches.isEmpty())
        return CommandPlan::plain(polished);
    // The search of the polished text is limited to snippets that were spoken, so a trigger that
    // appears only through the polisher's rewording cannot fire.
    QList<Snippet> fired;
    for (const SnippetMatch &match : spokenMatches)
        fired.append(match.snippet);
    const QList<SnippetMatch> polishedMatches = SnippetDetector::detect(polished, fired);
    const QString substituted = SnippetDetector::substitute(spokenMatches, polished, true);
    if (polishedMatches.isEmpty() || substituted == polished) {
        note(lines,
             u"snippet · "_s + QString::number(spokenMatches.size())
                 + u" spoken, none survived polish — nothing fired"_s);
        return CommandPlan::plain(polished);
    }

    // Counts each line feed in the final text, including those the polisher wrote. For an
    // application that sends on Return, "a\nb\nc" gives 2; the notebook keeps 0.
    int pressed = 0;
    if (!aim.isOwnPage() && inputs.commands
        && inputs.commands->treatsReturnAsSend(aim.frontmostBundleID))
        pressed = int(substituted.count(u'\n'));
    QString line = u"snippet · "_s + QString::number(spokenMatches.size()) + u" expanded"_s;
    if (pressed >= 1)
        line += u" · "_s + QString::number(pressed) + u" line break(s) pressed, not typed"_s;
    note(lines, line);

    CommandPlan plan = CommandPlan::plain(substituted);
    // Without pressed breaks no delay is needed here; plan() overwrites this value when commands
    // fired.
    plan.settleDelay = pressed >= 1 && inputs.commands ? inputs.commands->settleDelay : 0.0;
    // One trigger is reported even when several snippets expanded: that of the first match in the
    // polished text.
    plan.snippetTrigger = polishedMatches.first().snippet.trigger;
    plan.pressedLineBreaks = pressed;
    return plan;
}

CommandPlan pagePlan(const QString &polished, const CaptureAim &aim, const QString &spoken,
                     const Inputs &inputs, QStringList *lines)
{
    // With commands unavailable or switched off nothing is stripped, so command words stay in the
    // text.
    if (!inputs.commands || !inputs.commands->isEnabled)
        return snippetPlan(spoken, polished, aim, inputs, lines);
    const CommandSettings &settings = *inputs.commands;
    const CommandDetection detection
        = CommandDetector::detect(spoken, settings.vocabulary, settings.requiresMinimumContext);
    if (!detection.firedAnything())
        return snippetPlan(spoken, polished, aim, inputs, lines);
    if (detection.discardsUtterance()) {
        note(lines, u"command · scratch, the utterance is thrown away"_s);
        CommandPlan plan;
        plan.discardsUtterance = true;
        return plan;
    }
    const QString stripped
        = CommandDetector::strippingCommands(polished, detection, settings.vocabulary);
    // In the notebook the commands become characters: nothing is pressed there.
    QString breaks;
    // Characters gather in the order of the detected commands. newLine followed by newParagraph
    // gives three line feeds, logged as 3 break(s) because characters are counted, not commands.
    for (VoiceCommand command : detection.commands) {
        switch (command) {
        case VoiceCommand::submit:
        case VoiceCommand::newLine:
            breaks += u'\n';
            break;
        case VoiceCommand::newParagraph:
            breaks += u"\n\n"_s;
            break;
        case VoiceCommand::tab:
            breaks += u'\t';
            break;
        case VoiceCommand::escape:
        case VoiceCommand::scratch:
            break;
        }
    }
    // An utterance whose only command is escape ends here: its words are stripped though no
    // character replaces them.
    if (breaks.isEmpty())
        return snippetPlan(spoken, stripped, aim, inputs, lines);
    note(lines, u"command · page · "_s + QString::number(breaks.size()) + u" break(s)"_s);
    return snippetPlan(spoken, stripped + breaks, aim, inputs, lines);
}

} // namespace

CommandPlan plan(const QString &polished, const CaptureAim &aim, const QString &spoken,
                 const Inputs &inputs, QStringList *lines)
{
    if (aim.isOwnPage())
        return pagePlan(polished, aim, spoken, inputs, lines);
    if (!inputs.commands)
        return snippetPlan(spoken, polished, aim, inputs, lines);
    const CommandSettings &settings = *inputs.commands;
    const CommandDecision decision = CommandPolicy::decide(settings, aim.frontmostBundleID);
    if (decision.kind() != CommandDecision::Kind::run) {
        // Only an enabled feature explains itself in the log; commands that are switched off are
        // passed over silently.
        if (settings.isEnabled) {
            if (const auto reason = decision.reason(aim.appName))
                note(lines, u"command · skipped — "_s + *reason);
        }
        return snippetPlan(spoken, polished, aim, inputs, lines);
    }

    // Commands are read from what was said, never from the polisher's rewording of it.
    const CommandDetection detection
        = CommandDetector::detect(spoken, settings.vocabulary, settings.requiresMinimumContext);
    if (!detection.firedAnything())
        return snippetPlan(spoken, polished, aim, inputs, lines);
    // Checked before any stripping or snippet work, so the returned plan has no text and no
    // keystrokes.
    if (detection.discardsUtterance()) {
        note(lines, u"command · scratch, the utterance is thrown away"_s);
        CommandPlan plan;
        plan.label = detection.hudLabel();
        plan.discardsUtterance = true;
        return plan;
    }

    const QString stripped
        = CommandDetector::strippingCommands(polished, detection, settings.vocabulary);
    const QList<Keystroke> keys
        = keystrokes(detection.commands, settings.treatsReturnAsSend(aim.frontmostBundleID));
    QStringList names;
    for (VoiceCommand command : detection.commands)
        names.append(toString(command));
    note(lines,
         u"command · "_s + names.join(u" + "_s) + u" · "_s + QString::number(keys.size())
             + u" keystroke(s) after "_s + decimal(settings.settleDelay) + u"s"_s);
    // The snippet search gets the remainder instead of the whole utterance. It must run before the
    // assignments below, because it returns a new plan; its snippetTrigger and pressedLineBreaks
    // survive them, while its delay is replaced.
    CommandPlan plan = snippetPlan(detection.remainder, stripped, aim, inputs, lines);
    plan.keystrokes = keys;
    plan.settleDelay = settings.settleDelay;
    plan.label = detection.hudLabel();
    return plan;
}

// The settings' verdict on recording a dictation, as the history's router takes it.
CaptureDecision captureDecision(const NoteCaptureDecision &decision)
{
    switch (decision.kind) {
    case NoteCaptureDecision::Kind::capture:
        break;
    case NoteCaptureDecision::Kind::skippedSecureField:
        return CaptureDecision::skippedSecureField();
    case NoteCaptureDecision::Kind::skippedExcludedApp:
        return CaptureDecision::skippedExcludedApp(decision.bundleID);
    case NoteCaptureDecision::Kind::skippedCaptureOff:
        return CaptureDecision::skippedCaptureOff();
    }
    return CaptureDecision::capture();
}

// "appAndHistory(…)", "rescued(…)", "note(openNote)", "appOnly(…)": for the diagnostics line.
QString destinationName(const CaptureDestination &destination)
{
    // A destination without a bundle identifier still gets a name, with empty parentheses:
    // "rescued()".
    const QString bundle = destination.bundleID().value_or(QString());
    switch (destination.kind()) {
    case CaptureDestination::Kind::appAndHistory:
        return u"appAndHistory("_s + bundle + u")"_s;
    case CaptureDestination::Kind::rescued:
        return u"rescued("_s + bundle + u")"_s;
    case CaptureDestination::Kind::note:
        return destination.noteTarget() == NoteTarget::openNote ? u"note(openNote)"_s
                                                                : u"note(newNote)"_s;
    case CaptureDestination::Kind::appOnly:
        break;
    }
    // The reason is nested inside, as in "appOnly(skippedSecureField)"; without one the
    // parentheses stay empty.
    return u"appOnly("_s + (destination.reason() ? decisionName(*destination.reason()) : QString())
        + u")"_s;
}

} // namespace Quillora::DeliveryPlanner
