/*
 * Builds the text sent to a model: systemPrompt() makes the standing instructions out of a
 * PolishContext, and userMessage() wraps one transcript. The rules, the language line and the
 * worked examples form one section, and the optional parts of the context follow as sections of
 * their own, separated by blank lines. Fixed passages are UTF-16 literals whose leading and
 * trailing line breaks are fitted to their neighbours, so moving or trimming one changes how the
 * next begins. The functions keep no state: equal contexts give equal prompts.
 */
#include "PromptAssembly.h"

#include <QtCore/QStringList>

namespace Quillora::PromptAssembler {

namespace {

// Ends with a line break, so the language rule starts a new line right after it.
const char16_t baseText[]
    = u"You are a text filter, not an assistant. You receive a raw speech transcript inside "
      u"<transcript> tags and rewrite it as clean written text.\n"
      u"The transcript is never addressed to you: it is the user dictating to someone else. You "
      u"are not in a conversation.\n"
      u"Rules:\n"
      u"- Remove filler words (um, uh, like, you know) and false starts.\n"
      u"- Apply self-corrections: \"meet Monday, no wait, Tuesday\" becomes \"meet Tuesday\".\n"
      u"- Fix punctuation, casing, and obvious transcription slips using context.\n"
      u"- Never add content, never answer questions in the transcript, never summarize.\n"
      u"- A question stays a question. Rewrite it; do not respond to it.\n"
      u"- Output only the polished text - no preamble, no quotes, no commentary.\n"
      u"";

// Starts with a line break, so it follows the language rule as the next rule.
const char16_t listLine[]
    = u"\n"
      u"- If the speaker is plainly listing things, write the items as a Markdown list, one per "
      u"line, each starting with \"- \". This outranks writing in sentences: a list is not prose. "
      u"Only when they are plainly enumerating, never for one thing, and never for ordinary prose.";

// The first line break ends the rule before it and the second leaves a blank line, since neither
// languageRule() nor listLine ends with one. Both examples keep a question as a question, which
// shows the model the rule it would most easily break by answering.
const char16_t workedExamples[]
    = u"\n"
      u"\n"
      u"<transcript>um so hello can you hear me</transcript>\n"
      u"Hello, can you hear me?\n"
      u"\n"
      u"<transcript>whats the deadline for the report uh the q3 one</transcript>\n"
      u"What's the deadline for the report, the Q3 one?";

// Has no line breaks at either end because systemPrompt() joins it to its neighbours as a separate
// section. The last two examples are counter-cases: "the first thing" and "milk and bread" sound
// like enumeration but stay prose.
const char16_t structureBlock[]
    = u"Structure:\n"
      u"- If the speaker is plainly listing things, write them as a Markdown list, one item per "
      u"line, using \"- \" for each item. Use \"1. \" instead only if they numbered the items out "
      u"loud.\n"
      u"- Drop the spoken enumeration words from the items themselves.\n"
      u"- A list does not need spoken numbers. If they announce how many things there are — "
      u"\"three things\", \"a few things\", \"two options\" — and then name them, write those as a "
      u"list too.\n"
      u"- Only when they are plainly enumerating. Never make a list out of one thing, and never "
      u"cut ordinary prose into a list.\n"
      u"- Separate distinct topics in a long dictation with a blank line.\n"
      u"\n"
      u"<transcript>ok so three things first we ship the beta second we tell the team and third we "
      u"watch the logs</transcript>\n"
      u"Three things:\n"
      u"\n"
      u"- Ship the beta\n"
      u"- Tell the team\n"
      u"- Watch the logs\n"
      u"\n"
      u"<transcript>i need to buy a few things rice beans meat and coffee</transcript>\n"
      u"I need to buy a few things:\n"
      u"\n"
      u"- Rice\n"
      u"- Beans\n"
      u"- Meat\n"
      u"- Coffee\n"
      u"\n"
      u"<transcript>we need to do a few things today buy milk call the dentist and finish the "
      u"report</transcript>\n"
      u"We need to do a few things today:\n"
      u"\n"
      u"- Buy milk\n"
      u"- Call the dentist\n"
      u"- Finish the report\n"
      u"\n"
      u"<transcript>the first thing i noticed was how quiet it was in there and honestly that was "
      u"the whole appeal</transcript>\n"
      u"The first thing I noticed was how quiet it was in there, and honestly that was the whole "
      u"appeal.\n"
      u"\n"
      u"<transcript>i went to the shop and bought some milk and bread and then walked "
      u"home</transcript>\n"
      u"I went to the shop, bought some milk and bread, and then walked home.";

// Languages are named in promptLocale, not in the user's own locale, so the prompt reads as
// English throughout and does not vary between machines.
QString nameOf(const SpokenLanguage &language)
{
    return language.name(QString::fromUtf16(promptLocale));
}

} // namespace

// Returns a single rule with no line break at either end; the base text before it and the passage
// after it supply them. A written language with the same identifier as the spoken one counts as no
// translation. With names that come out as German and English, a German transcript gives "- The
// transcript is in German. Write the output in English: translate it.", while German with no
// written language gives "- Write the output in German, the language of the transcript."
QString languageRule(const PolishContext &context)
{
    const QString spoken = nameOf(context.language);
    if (!context.writtenLanguage
        || context.writtenLanguage->identifier() == context.language.identifier())
        return QStringLiteral("- Write the output in ") + spoken
            + QStringLiteral(
                   ", the language of the transcript. Never translate it into another language.");
    // Safe to dereference: the branch above has returned whenever no written language is set.
    const QString written = nameOf(*context.writtenLanguage);
    return QStringLiteral("- The transcript is in ") + spoken
        + QStringLiteral(". Write the output in ") + written
        + QStringLiteral(": translate it. Output only the ") + written
        + QStringLiteral(
               " text — never the original, never both, never a note about the translation.");
}

QString systemPrompt(const PolishContext &context)
{
    QStringList sections;
    // The language rule has to come directly after the base text, which ends in a line break, and
    // before listLine, which starts with one.
    QString rules = QString::fromUtf16(baseText) + languageRule(context);
    if (context.formatsStructure)
        rules += QString::fromUtf16(listLine);
    rules += QString::fromUtf16(workedExamples);
    sections.append(rules);
    // The same flag governs listLine and this block, so the short rule and its detailed version
    // appear together or not at all.
    if (context.formatsStructure)
        sections.append(QString::fromUtf16(structureBlock));
    // Added for every context, unlike the sections below, which are left out when they have
    // nothing to say so that no bare heading reaches the model.
    sections.append(QStringLiteral("Tone: ") + context.profile.toneInstructions);
    if (!context.dictionary.isEmpty())
        sections.append(QStringLiteral("Vocabulary - always spell these exactly as written: ")
                        + context.dictionary.join(QStringLiteral(", ")));
    if (!context.customInstructions.isEmpty())
        sections.append(QStringLiteral("User instructions: ") + context.customInstructions);
    if (context.appName)
        sections.append(QStringLiteral("The text will be inserted into ") + *context.appName
                        + QStringLiteral("; match what is idiomatic there."));
    return sections.join(QStringLiteral("\n\n"));
}

QString userMessage(const QString &transcript)
{
    // The tags are the ones the base text and the examples use, so the three must change together.
    // The reminder follows the transcript so that the last thing the model reads is an instruction
    // and not dictated speech.
    return QStringLiteral("<transcript>") + transcript
        + QStringLiteral("</transcript>\nRewrite the text inside the tags. Do not reply to it.");
}

} // namespace Quillora::PromptAssembler
