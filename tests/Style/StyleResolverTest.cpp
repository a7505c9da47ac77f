/*
 * Takes StyleResolver::resolve through its order of precedence, then checks what the returned
 * reasons say. A note capture goes to notes whatever the application declares; otherwise the
 * user's placement beats the shipped table, which beats the application's own declaration, and
 * everythingElse is the fallback. The category then picks the register, from the settings if they
 * set one. Rows compare category, register and reason together, so the right category reached by
 * the wrong step still fails.
 */
#include "Style/StyleResolver.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(StyleResolver, ResolvesByPlacementShippedDeclarationAndFallback)
{
    // Moves an application that the shipped table puts in emailAndDocs, so the pinned rows show a
    // real override, with both category and register changing.
    StyleSettings mailInCode;
    mailInCode.place(u"com.apple.mail"_s, StyleCategory::code);
    // Notes resolve to clean by default, so formal in a result can have come only from these
    // settings.
    StyleSettings notesFormal;
    notesFormal.setRegister(StyleRegister::formal, StyleCategory::notes);
    const QString devTools = StyleResolver::developerToolsCategoryType;

    struct Case {
        const char *name;
        // Nullopt and an empty string must both end in the fallback; the empty row declares a
        // developer tool as well, to show that a declaration counts for nothing without an
        // identifier.
        std::optional<QString> bundleID;
        bool isNote;
        StyleSettings settings;
        // Takes two forms: a macOS application category type, or the semicolon-separated
        // Categories of a desktop entry. Both are matched with case.
        std::optional<QString> declared;
        ResolvedStyle expected;
    };
    // The order of words in a declaration does not decide. "Network;Chat;Email;" holds a word for
    // messages and one for emailAndDocs, and Email wins although Chat stands first, giving formal.
    // In "GTK;Development;IDE;TextEditor;" the development words lead to code and off, while
    // TextEditor without them places nothing and falls back to clean.
    const std::vector<Case> cases {
        { "no identifier",
          std::nullopt,
          false,
          {},
          std::nullopt,
          { StyleCategory::everythingElse, StyleRegister::clean, StyleReason::fallback() } },
        { "empty identifier",
          u""_s,
          false,
          {},
          devTools,
          { StyleCategory::everythingElse, StyleRegister::clean, StyleReason::fallback() } },
        { "note capture",
          u"com.apple.Terminal"_s,
          true,
          {},
          devTools,
          { StyleCategory::notes, StyleRegister::clean, StyleReason::note() } },
        { "note capture with its own register",
          u"com.apple.Terminal"_s,
          true,
          notesFormal,
          std::nullopt,
          { StyleCategory::notes, StyleRegister::formal, StyleReason::note() } },
        { "shipped",
          u"com.apple.mail"_s,
          false,
          {},
          std::nullopt,
          { StyleCategory::emailAndDocs, StyleRegister::formal,
            StyleReason::shipped(u"com.apple.mail"_s) } },
        { "pinned beats shipped",
          u"com.apple.mail"_s,
          false,
          mailInCode,
          std::nullopt,
          { StyleCategory::code, StyleRegister::off, StyleReason::pinned(u"com.apple.mail"_s) } },
        { "developer tool",
          u"org.tool"_s,
          false,
          {},
          devTools,
          { StyleCategory::code, StyleRegister::off, StyleReason::developerTools(u"org.tool"_s) } },
        { "declaration is case-sensitive",
          u"org.tool"_s,
          false,
          {},
          u"public.app-category.Developer-Tools"_s,
          { StyleCategory::everythingElse, StyleRegister::clean, StyleReason::fallback() } },
        { "shipped beats declaration",
          u"com.hnc.Discord"_s,
          false,
          {},
          devTools,
          { StyleCategory::messages, StyleRegister::verbatim,
            StyleReason::shipped(u"com.hnc.Discord"_s) } },
        // A desktop entry's Categories declare the kind too.
        { "a text editor alone is where prose is written",
          u"org.xfce.mousepad"_s,
          false,
          {},
          u"Utility;TextEditor;GTK;"_s,
          { StyleCategory::everythingElse, StyleRegister::clean, StyleReason::fallback() } },
        { "an editor that is also a development tool",
          u"org.geany.Geany"_s,
          false,
          {},
          u"GTK;Development;IDE;TextEditor;"_s,
          { StyleCategory::code, StyleRegister::off,
            StyleReason::developerTools(u"org.geany.Geany"_s) } },
        { "a terminal's desktop entry",
          u"xterm"_s,
          false,
          {},
          u"System;TerminalEmulator;"_s,
          { StyleCategory::code, StyleRegister::off, StyleReason::developerTools(u"xterm"_s) } },
        { "a chat application's desktop entry",
          u"org.gnome.Fractal"_s,
          false,
          {},
          u"GNOME;GTK;Network;Chat;InstantMessaging;"_s,
          { StyleCategory::messages, StyleRegister::verbatim,
            StyleReason::declared(u"org.gnome.Fractal"_s) } },
        { "a mail client that also chats is read later",
          u"org.example.Mail"_s,
          false,
          {},
          u"Network;Chat;Email;"_s,
          { StyleCategory::emailAndDocs, StyleRegister::formal,
            StyleReason::declared(u"org.example.Mail"_s) } },
        { "a word processor",
          u"libreoffice-writer"_s,
          false,
          {},
          u"Office;WordProcessor;"_s,
          { StyleCategory::emailAndDocs, StyleRegister::formal,
            StyleReason::declared(u"libreoffice-writer"_s) } },
        { "desktop categories are case-sensitive",
          u"org.example.Tool"_s,
          false,
          {},
          u"development;"_s,
          { StyleCategory::everythingElse, StyleRegister::clean, StyleReason::fallback() } },
        { "a browser declares nothing the rules place",
          u"org.example.Browser"_s,
          false,
          {},
          u"Network;WebBrowser;"_s,
          { StyleCategory::everythingElse, StyleRegister::clean, StyleReason::fallback() } },
        { "the user's placement beats the declaration",
          u"com.apple.mail"_s,
          false,
          mailInCode,
          u"Network;Email;"_s,
          { StyleCategory::code, StyleRegister::off, StyleReason::pinned(u"com.apple.mail"_s) } },
    };
    for (const Case &c : cases) {
        // All rows share one assertion, so the name is what identifies the failing one.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StyleResolver::resolve(c.bundleID, c.isNote, c.settings, c.declared), c.expected);
    }
}

TEST(StyleResolver, AppNameAndExplanations)
{
    const ResolvedStyle fallback { StyleCategory::everythingElse, StyleRegister::clean,
                                   StyleReason::fallback() };
    // The application's name is handed on for the fallback; the loop below expects each other kind
    // of reason to withhold it.
    EXPECT_EQ(fallback.promptAppName(u"Foo"_s), u"Foo"_s);
    for (const StyleReason &reason : { StyleReason::shipped(u"a"_s), StyleReason::pinned(u"a"_s),
                                       StyleReason::developerTools(u"a"_s),
                                       StyleReason::declared(u"a"_s), StyleReason::note() }) {
        // Category and register stay the same for every reason, even for a note, so that nothing
        // but the reason varies between the passes.
        const ResolvedStyle resolved { StyleCategory::code, StyleRegister::off, reason };
        EXPECT_EQ(resolved.promptAppName(u"Foo"_s), std::nullopt);
        EXPECT_FALSE(reason.carriesAppName());
    }
    // With no display name given, the identifier takes its place in the sentence.
    EXPECT_EQ(StyleReason::shipped(u"com.apple.mail"_s).explanation(std::nullopt),
              u"com.apple.mail is one of the apps Quillora places here."_s);
    EXPECT_EQ(StyleReason::developerTools(u"x"_s, StyleResolver::developerToolsCategoryType)
                  .explanation(u"Zed"_s),
              u"Zed says it is a developer tool."_s);
    // The explanation names what the application declares; the declared word is no part of
    // equality.
    const StyleResolver::Declaration terminal
        = *StyleResolver::declaredCategory(u"GNOME;GTK;System;TerminalEmulator;"_s);
    // The word that declaredCategory matched is carried into the reason and selects the wording,
    // so one kind of reason can say "a developer tool" or "a terminal".
    EXPECT_EQ(StyleReason::developerTools(u"x"_s, terminal.word).explanation(u"Terminal"_s),
              u"Terminal says it is a terminal."_s);
    // This is what lets the table above expect developerTools and declared reasons built from the
    // identifier alone, though resolve may fill in the word.
    EXPECT_EQ(StyleReason::developerTools(u"x"_s, u"IDE"_s), StyleReason::developerTools(u"x"_s));
    EXPECT_EQ(StyleReason::declared(u"org.x"_s, u"Email"_s).explanation(std::nullopt),
              u"org.x says it is a mail app."_s);
    // A placement the user made has no explanation, even when a display name is at hand.
    EXPECT_EQ(StyleReason::pinned(u"x"_s).explanation(u"Zed"_s), std::nullopt);
    EXPECT_EQ(fallback.profile(), StyleProfile::clean());
    // Unlike the declared word, the identifier does count in equality; otherwise a reason naming
    // the wrong application would pass in the table.
    EXPECT_NE(StyleReason::pinned(u"a"_s), StyleReason::pinned(u"b"_s));
}
