/*
 * Checks the text that PromptAssembler builds from a PolishContext: the system prompt, the
 * language rule inside it and the wrapped user message. Each test starts from the plain English
 * context, changes fields as needed and compares fixed fragments, so a changed word, blank line or
 * section order shows up as a failure. No network or event loop is involved; the calls are static
 * and turn their arguments into strings.
 */
#include "PolishTestSupport.h"

#include "Polish/PromptAssembly.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

TEST(PromptAssembly, PlainContextGivesRulesExamplesAndTone)
{
    const PolishContext context = Tests::englishContext();
    const QString prompt = PromptAssembler::systemPrompt(context);
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("You are a text filter, not an assistant.")));
    EXPECT_TRUE(prompt.contains(QStringLiteral(
        "- Output only the polished text - no preamble, no quotes, no commentary.\n"
        "- Write the output in English (United States), the language of the transcript. Never "
        "translate it into another language.\n\n"
        "<transcript>um so hello can you hear me</transcript>\nHello, can you hear me?\n\n"
        "<transcript>whats the deadline for the report uh the q3 one</transcript>\n"
        "What's the deadline for the report, the Q3 one?\n\nTone: ")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("Tone: ") + StyleProfile::clean().toneInstructions));
    // The plain context sets none of the optional fields, so their sections must vanish
    // completely, headings included.
    EXPECT_FALSE(prompt.contains(QStringLiteral("Structure:")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("Vocabulary")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("inserted into")));
    // Base text (701 bytes) + rule + examples (200) + separator + tone.
    EXPECT_EQ(prompt.toUtf8().size(),
              701 + PromptAssembler::languageRule(context).toUtf8().size() + 200 + 2 + 6
                  + StyleProfile::clean().toneInstructions.toUtf8().size());
}

TEST(PromptAssembly, LanguageRuleTranslatesOnlyToAnotherLanguage)
{
    PolishContext context = Tests::englishContext();
    // A written language equal to the spoken one counts as no translation, so the rule is the one
    // used when no written language is set.
    context.writtenLanguage = SpokenLanguage(QStringLiteral("en-US"));
    EXPECT_EQ(PromptAssembler::languageRule(context),
              u"- Write the output in English (United States), the language of the transcript. "
              u"Never translate it into another language.");
    // Only the spoken language changes; the written one is still en-US from above, and that
    // difference switches the rule to translating.
    context.language = SpokenLanguage(QStringLiteral("de-DE"));
    EXPECT_EQ(PromptAssembler::languageRule(context),
              u"- The transcript is in German (Germany). Write the output in English (United "
              u"States): translate it. "
              u"Output only the English (United States) text — never the original, never both, "
              u"never a note about the translation.");
}

TEST(PromptAssembly, OptionalSectionsInOrder)
{
    PolishContext context = Tests::englishContext();
    context.formatsStructure = true;
    context.dictionary = { QStringLiteral("Rhodium"), QStringLiteral("Tarragon") };
    context.customInstructions = QStringLiteral("Use British spelling.");
    // A null string still sets the field. The sentence about the app is then written with nothing
    // between "into" and the semicolon, which the last line of the prompt shows below.
    context.appName = QString();
    const QString prompt = PromptAssembler::systemPrompt(context);
    const QString rule = PromptAssembler::languageRule(context);
    EXPECT_TRUE(prompt.contains(
        rule + QStringLiteral("\n- If the speaker is plainly listing things, write the items")));
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("never for ordinary prose.\n\n<transcript>um so hello")));
    const qsizetype structure = prompt.indexOf(QStringLiteral("\n\nStructure:\n"));
    const qsizetype tone = prompt.indexOf(QStringLiteral("\n\nTone: "));
    const qsizetype vocabulary = prompt.indexOf(QStringLiteral(
        "\n\nVocabulary - always spell these exactly as written: Rhodium, Tarragon\n\n"));
    const qsizetype instructions
        = prompt.indexOf(QStringLiteral("\n\nUser instructions: Use British spelling.\n\n"));
    // indexOf gives -1 for a missing section. Requiring the first position to be above 0 and each
    // later one to be greater than its predecessor therefore proves both presence and order.
    ASSERT_GT(structure, 0);
    EXPECT_GT(tone, structure);
    EXPECT_GT(vocabulary, tone);
    EXPECT_GT(instructions, vocabulary);
    EXPECT_TRUE(prompt.endsWith(
        QStringLiteral("\n\nThe text will be inserted into ; match what is idiomatic there.")));
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("— \"three things\", \"a few things\", \"two options\" —")));
    EXPECT_TRUE(prompt.contains(QStringLiteral(
        "I went to the shop, bought some milk and bread, and then walked home.\n\nTone: ")));
}

TEST(PromptAssembly, UserMessageWrapsTheTranscript)
{
    // The blanks around "hi" must survive: the transcript goes between the tags untrimmed.
    EXPECT_EQ(
        PromptAssembler::userMessage(QStringLiteral(" hi ")),
        u"<transcript> hi </transcript>\nRewrite the text inside the tags. Do not reply to it.");
}

} // namespace
