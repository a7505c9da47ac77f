/*
 * Runs the delivery planner over a table of finished dictations and checks the plan it returns:
 * the text to insert, the number of keystrokes, whether the utterance is discarded and which
 * snippet fired. A row pairs a command switch and an aim with the spoken words, the polished words
 * and a snippet list. One loop turns the row into planner inputs, calls the planner and compares
 * the result, along with the lines the planner wrote for the log.
 */
#include "Delivery/DeliveryPlanner.h"

#include <QtCore/QUuid>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The identifier doubles as the application's name, and editorHasFocus keeps its default, so such
// an aim differs from another only by that one string.
CaptureAim inApp(const QString &bundleID)
{
    CaptureAim aim;
    aim.frontmostBundleID = bundleID;
    aim.appName = bundleID;
    return aim;
}

Snippet snippet(const QString &trigger, const QString &expansion)
{
    Snippet s;
    s.id = QUuid::createUuid();
    s.trigger = trigger;
    s.expansion = expansion;
    // Set because the rows speak the trigger after another word, as in "thanks sign off", not on
    // its own.
    s.matchesInsideSentence = true;
    return s;
}

} // namespace

// What a finished dictation becomes, decided from the settings alone: the text to type, the keys
// to press after it, and the reasons the log gives.
TEST(DeliveryPlanner, CommandsAndSnippetsFollowWhereTheDictationWasAimed)
{
    CommandSettings on;
    on.isEnabled = true;
    // Left as constructed: the row using it expects every word typed, so it relies on commands
    // being disabled by default.
    CommandSettings off;
    CaptureAim page;
    page.editorHasFocus = true;
    const CaptureAim editor = inApp(u"org.xfce.mousepad"_s);
    const CaptureAim terminal = inApp(u"org.gnome.Terminal"_s);
    // Names no application at all, which is what makes the last row keep its snippet unexpanded.
    const CaptureAim unknown;

    struct Case {
        const char *name;
        // Points at the locals above, which outlive the table.
        const CommandSettings *commands;
        const CaptureAim *aim;
        QString spoken;
        QString polished;
        QList<Snippet> snippets;
        QString text;
        qsizetype keys;
        bool discards;
        std::optional<QString> snippetTrigger;
        QString line; // one of the lines for the log, when not empty
    };
    // The expansion replaces only the trigger: "Thanks, sign off." becomes "Thanks, Kind regards,
    // Ada.", with the polished comma and full stop kept around it.
    const QList<Snippet> signOff { snippet(u"sign off"_s, u"Kind regards, Ada"_s) };
    const Case cases[] = {
        { "a command in an application is pressed, not typed",
          &on,
          &editor,
          u"please call me tomorrow press enter"_s,
          u"Please call me tomorrow. Press enter."_s,
          {},
          u"Please call me tomorrow."_s,
          1,
          false,
          std::nullopt,
          {} },
        { "commands off type every word",
          &off,
          &editor,
          u"please call me tomorrow press enter"_s,
          u"Please call me tomorrow. Press enter."_s,
          {},
          u"Please call me tomorrow. Press enter."_s,
          0,
          false,
          std::nullopt,
          {} },
        { "terminals are blocked for commands",
          &on,
          &terminal,
          u"ls press enter"_s,
          u"ls press enter"_s,
          {},
          u"ls press enter"_s,
          0,
          false,
          std::nullopt,
          u"command · skipped — "_s },
        { "scratch that throws the utterance away",
          &on,
          &editor,
          u"send the money scratch that"_s,
          u"Send the money. Scratch that."_s,
          {},
          QString(),
          0,
          true,
          std::nullopt,
          u"command · scratch, the utterance is thrown away"_s },
        { "in the notebook a new line is a character",
          &on,
          &page,
          u"first point new line"_s,
          u"First point. New line."_s,
          {},
          u"First point.\n"_s,
          0,
          false,
          std::nullopt,
          u"command · page · 1 break(s)"_s },
        { "a snippet spoken and kept by the polish expands", &on, &editor, u"thanks sign off"_s,
          u"Thanks, sign off."_s, signOff, u"Thanks, Kind regards, Ada."_s, 0, false, u"sign off"_s,
          u"snippet · 1 expanded"_s },
        { "no snippet where nothing says which application is in front", &on, &unknown,
          u"thanks sign off"_s, u"Thanks, sign off."_s, signOff, u"Thanks, sign off."_s, 0, false,
          std::nullopt, u"snippet · skipped — nothing says which app is in front"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryPlanner::Inputs inputs;
        inputs.commands = c.commands;
        // Capturing the row by reference holds because inputs is gone before the loop moves on.
        inputs.snippets = [&c] { return c.snippets; };
        inputs.notesSettings = [] { return std::make_shared<const NotesSettings>(); };
        QStringList lines;
        // The polished text goes first and the spoken text third; both are strings, so swapping
        // them would still compile.
        const CommandPlan plan
            = DeliveryPlanner::plan(c.polished, *c.aim, c.spoken, inputs, &lines);
        EXPECT_EQ(plan.textToInsert.toStdString(), c.text.toStdString());
        EXPECT_EQ(plan.keystrokes.size(), c.keys);
        EXPECT_EQ(plan.discardsUtterance, c.discards);
        EXPECT_EQ(plan.snippetTrigger, c.snippetTrigger);
        if (!c.line.isEmpty()) {
            // Matched by prefix, so a row can stop before the variable part, as "command · skipped
            // — " does before its reason.
            bool found = false;
            for (const QString &line : lines)
                found = found || line.startsWith(c.line);
            EXPECT_TRUE(found) << lines.join(u" | "_s).toStdString();
        }
    }
}
