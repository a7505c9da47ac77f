#include "CoordinatorFixture.h"

#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "Commands/CommandDetector.h"
#include "Interface/Strings.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Voice commands, snippets and corrections on the way from a finished dictation to the field.
class ExpansionTest : public CoordinatorFixture {
public:
    static inline const QString chatID = u"com.slack.Slack"_s;

    void SetUp() override
    {
        CoordinatorFixture::SetUp();
        CommandSettings settings = commands.settings();
        settings.isEnabled = true;
        commands.setSettings(settings);
    }

    void addSnippet(const QString &trigger, const QString &expansion)
    {
        words.setSnippetMatchesInsideSentence(words.addSnippet(trigger, expansion), true);
    }

    void addCorrection(const QString &heard, const QString &written)
    {
        words.addCorrection(heard, written);
    }
};

TEST_F(ExpansionTest, ASpokenCommandIsPressedOneSettleDelayAfterTheTextAndAnnounced)
{
    setFront(chatID, u"Slack"_s);
    polisher->replies[u"see you at noon send it"_s] = { u"See you at noon, send it."_s };
    dictate(u"see you at noon send it"_s);

    const QString typed = fake.focusedElement->text();
    EXPECT_TRUE(typed.startsWith(u"See you at noon"_s)) << typed.toStdString();
    EXPECT_FALSE(typed.contains(u"send"_s, Qt::CaseInsensitive)) << typed.toStdString();
    EXPECT_TRUE(fake.keystrokes->posted().empty());
    advance(commands.settings().settleDelay * 2);
    const std::vector<FakeKeystrokePoster::Posted> pressed { { 36, {} } };
    EXPECT_EQ(fake.keystrokes->posted(), pressed);
    const auto label = CommandDetection { {}, { VoiceCommand::submit } }.hudLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(notices,
              QStringList { Strings::format(Strings::Key::noticeCommandPressed, { *label }) });
    // The words went into the history without the command.
    ASSERT_EQ(historyRows().size(), 1);
    EXPECT_FALSE(historyRows()[0].text.contains(u"send"_s, Qt::CaseInsensitive));
}

// A plain editor known by its desktop entry (no alias, its id is not its class): the command
// runs there, and an entry that says only "TextEditor" leaves it with the unknown applications,
// whose words are polished.
TEST_F(ExpansionTest, AnEditorKnownByItsDesktopEntryRunsCommandsAndIsPolished)
{
    FrontApplication front;
    front.bundleID = u"org.xfce.mousepad"_s;
    front.name = u"Mousepad"_s;
    front.windowClass = u"Mousepad"_s;
    front.categoryType = u"Utility;TextEditor;GTK;"_s;
    fake.workspace->setFrontApplication(front);
    dictate(u"please call me tomorrow press enter"_s);
    ASSERT_EQ(transcribers.requests.size(), 1U);
    EXPECT_EQ(transcribers.requests.back().style,
              (ResolvedStyle { StyleCategory::everythingElse, StyleRegister::clean,
                               StyleReason::fallback() }));
    advance(1);
    EXPECT_EQ(fake.keystrokes->posted(), (std::vector<FakeKeystrokePoster::Posted> { { 36, {} } }));
    EXPECT_FALSE(fake.focusedElement->text().contains(u"press enter"_s, Qt::CaseInsensitive));
}

// A terminal under its Linux identifier is blocked by default: Return would run a command line.
TEST_F(ExpansionTest, ATerminalUnderItsLinuxIdentifierPressesNothing)
{
    setFront(u"org.gnome.Terminal"_s, u"Terminal"_s);
    dictate(u"list the files press enter"_s);
    advance(1);
    EXPECT_TRUE(fake.keystrokes->posted().empty());
}

TEST_F(ExpansionTest, ScratchThatThrowsTheWholeUtteranceAway)
{
    dictate(u"this is all wrong scratch that"_s);
    advance(1);
    EXPECT_EQ(fake.focusedElement->text(), QString());
    EXPECT_TRUE(fake.keystrokes->posted().empty());
    EXPECT_TRUE(historyRows().isEmpty());
    EXPECT_EQ(clipboard(), QString());
}

TEST_F(ExpansionTest, ACommandOnlyUtteranceIsPressedButNotRecorded)
{
    dictate(u"press enter"_s);
    EXPECT_EQ(fake.focusedElement->text(), QString());
    advance(1);
    EXPECT_EQ(fake.keystrokes->posted(), (std::vector<FakeKeystrokePoster::Posted> { { 36, {} } }));
    EXPECT_TRUE(historyRows().isEmpty());
}

TEST_F(ExpansionTest, ASnippetExpandsInTheFieldAndIsAnnounced)
{
    addSnippet(u"my address"_s, u"1 Main Street"_s);
    polisher->replies[u"ship it to my address"_s] = { u"Ship it to my address."_s };
    dictate(u"ship it to my address"_s);
    EXPECT_EQ(fake.focusedElement->text(), u"Ship it to 1 Main Street."_s);
    EXPECT_EQ(
        notices,
        QStringList { Strings::format(Strings::Key::noticeSnippetReplaced, { u"my address"_s }) });
}

TEST_F(ExpansionTest, PlansDependOnWhereTheDictationGoes)
{
    addSnippet(u"sign off"_s, u"Best,\nAda"_s);
    CaptureAim chat;
    chat.frontmostBundleID = chatID;
    CaptureAim page;
    page.editorHasFocus = true;
    page.frontmostBundleID = CommandPolicy::ownBundleID;
    CaptureAim password = chat;
    password.isSecureField = true;
    CaptureAim unknown;

    // Where Return sends, the snippet's line break is pressed as Shift-Return; in the page it is
    // typed.
    const CommandPlan inChat
        = coordinator->commandPlan(u"Thanks, sign off"_s, chat, u"thanks sign off"_s);
    EXPECT_EQ(inChat.textToInsert, u"Thanks, Best,\nAda"_s);
    EXPECT_EQ(inChat.pressedLineBreaks, 1);
    EXPECT_EQ(inChat.settleDelay, commands.settings().settleDelay);
    EXPECT_EQ(inChat.snippetTrigger, u"sign off"_s);
    const CommandPlan inPage
        = coordinator->commandPlan(u"Thanks, sign off"_s, page, u"thanks sign off"_s);
    EXPECT_EQ(inPage.textToInsert, u"Thanks, Best,\nAda"_s);
    EXPECT_EQ(inPage.pressedLineBreaks, 0);

    // Snippets never fire in a password field, nor when nothing says which application it is.
    for (const CaptureAim &aim : { password, unknown }) {
        EXPECT_EQ(coordinator->commandPlan(u"Thanks, sign off"_s, aim, u"thanks sign off"_s),
                  CommandPlan::plain(u"Thanks, sign off"_s));
    }

    // In the page a spoken "new paragraph" becomes two line breaks and nothing is pressed.
    const CommandPlan paragraph = coordinator->commandPlan(u"That is all. New paragraph."_s, page,
                                                           u"that is all new paragraph"_s);
    EXPECT_TRUE(paragraph.keystrokes.isEmpty());
    EXPECT_TRUE(paragraph.textToInsert.endsWith(u"\n\n"_s)) << paragraph.textToInsert.toStdString();
    EXPECT_FALSE(paragraph.textToInsert.contains(u"paragraph"_s, Qt::CaseInsensitive));

    // "scratch that" carries its label in another application, none in the page.
    const CommandPlan scratchChat = coordinator->commandPlan(u"This is wrong. Scratch that."_s,
                                                             chat, u"this is wrong scratch that"_s);
    EXPECT_TRUE(scratchChat.discardsUtterance);
    EXPECT_TRUE(scratchChat.label);
    const CommandPlan scratchPage = coordinator->commandPlan(u"This is wrong. Scratch that."_s,
                                                             page, u"this is wrong scratch that"_s);
    EXPECT_TRUE(scratchPage.discardsUtterance);
    EXPECT_FALSE(scratchPage.label);
}

// The words model keeps an edit its file could not take (the disk is full) and shows the error: the
// next dictation uses the edit all the same, its snippet, correction and word.
TEST_F(ExpansionTest, AWordsEditKeptAfterAFailedWriteIsUsedByTheNextDictation)
{
    Files::Internal::setBeforeRenameHook(
        [](const QString &) { throw Files::FileError(u"disk full"_s); });
    words.addWord(u"Tarnwick"_s);
    addSnippet(u"my address"_s, u"1 Main Street"_s);
    addCorrection(u"cubernetes"_s, u"Kubernetes"_s);
    Files::Internal::setBeforeRenameHook({});
    ASSERT_TRUE(words.dictionaryWriteError());
    ASSERT_TRUE(words.snippetWriteError());
    ASSERT_EQ(WordStore(folder.path()).load(), WordList::empty());
    ASSERT_TRUE(SnippetStore(folder.path()).load().isEmpty());

    polisher->replies[u"ship cubernetes to my address"_s] = { u"Ship cubernetes to my address."_s };
    dictate(u"ship cubernetes to my address"_s);
    EXPECT_EQ(fake.focusedElement->text(), u"Ship Kubernetes to 1 Main Street."_s);
    ASSERT_FALSE(polisherRequests.empty());
    EXPECT_EQ(polisherRequests.back().context.dictionary,
              (QStringList { u"Tarnwick"_s, u"Kubernetes"_s, u"my address"_s }));
}

TEST_F(ExpansionTest, ACorrectionThatWouldRewriteItsOwnOutputIsLeftOut)
{
    addCorrection(u"cubernetes"_s, u"Kubernetes"_s);
    addCorrection(u"ok"_s, u"ok then"_s);
    EXPECT_EQ(coordinator->correctPolished(u"We run cubernetes, ok"_s), u"We run Kubernetes, ok"_s);
}

} // namespace
