/*
 * Checks which destination a finished dictation is routed to, which app name is then shown for it,
 * and how retention policies convert to and from text, titles and ages. Routing runs through one
 * table: each row is passed to the router, the whole result is compared, and the result's two
 * predicates are then checked against its kind. The remaining tests are independent single calls
 * that pin fallbacks and exact values.
 */
#include "History/CaptureRouter.h"
#include "History/RetentionPolicy.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(CaptureRouter, RoutesEveryFinishedDictation)
{
    const auto capture = CaptureDecision::capture();
    const auto secure = CaptureDecision::skippedSecureField();
    const auto off = CaptureDecision::skippedCaptureOff();
    const auto excluded = CaptureDecision::skippedExcludedApp(u"com.1password"_s);
    const std::optional<QString> mail = u"com.apple.mail"_s;

    struct Case {
        const char *name;
        bool inserted;
        bool editorFocus;
        bool quilloraFront;
        CaptureDecision decision;
        std::optional<QString> front;
        CaptureDestination expected;
    };
    // The rows pin which input wins. A secure field gives appOnly even with an editor focused and
    // Quillora in front, while a focused editor takes the text as a note even though capture is
    // off. When typing failed (inserted is false), a capture-off or excluded decision becomes a
    // rescue that carries the front app's identifier.
    const std::vector<Case> cases {
        { "secure field wins over everything", false, true, true, secure, mail,
          CaptureDestination::appOnly(secure) },
        { "secure field, typed", true, false, false, secure, mail,
          CaptureDestination::appOnly(secure) },
        { "Quillora in front, no editor", true, false, true, capture, mail,
          CaptureDestination::note(NoteTarget::newNote) },
        { "editor focused", false, true, false, off, mail,
          CaptureDestination::note(NoteTarget::openNote) },
        { "capture off, typed", true, false, false, off, mail, CaptureDestination::appOnly(off) },
        { "capture off, typing failed", false, false, false, off, mail,
          CaptureDestination::rescued(mail) },
        { "excluded, typing failed", false, false, false, excluded, u"com.1password"_s,
          CaptureDestination::rescued(u"com.1password"_s) },
        { "excluded, typed", true, false, false, excluded, u"com.1password"_s,
          CaptureDestination::appOnly(excluded) },
        { "captured, no identifier", true, false, false, capture, std::nullopt,
          CaptureDestination::appAndHistory(std::nullopt) },
        { "captured", true, false, false, capture, mail, CaptureDestination::appAndHistory(mail) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureDestination routed
            = CaptureRouter::route(c.inserted, c.editorFocus, c.quilloraFront, c.decision, c.front);
        EXPECT_EQ(routed, c.expected);
        // Compared as an equivalence, so a note or appOnly result that claims to write to history
        // fails as well.
        EXPECT_EQ(routed.writesToHistory(),
                  routed.kind() == CaptureDestination::Kind::appAndHistory
                      || routed.kind() == CaptureDestination::Kind::rescued);
        EXPECT_EQ(routed.deservesANotice(), routed.kind() == CaptureDestination::Kind::rescued);
    }
    // Equality has to include the excluded identifier; otherwise the table above would accept a
    // decision that names the wrong app.
    EXPECT_NE(CaptureDestination::appOnly(CaptureDecision::skippedExcludedApp(u"a"_s)),
              CaptureDestination::appOnly(CaptureDecision::skippedExcludedApp(u"b"_s)));
}

TEST(CaptureRouter, AppNames)
{
    EXPECT_EQ(CaptureRouter::appName(CaptureDestination::rescued(std::nullopt), u"Mail"_s),
              u"Mail"_s);
    // A note is labelled Quillora even when another app's name is supplied.
    EXPECT_EQ(CaptureRouter::appName(CaptureDestination::note(NoteTarget::newNote), u"Mail"_s),
              u"Quillora"_s);
    // With no name to show, the label falls back to Quillora.
    EXPECT_EQ(CaptureRouter::appName(CaptureDestination::appAndHistory(std::nullopt), std::nullopt),
              u"Quillora"_s);
}

TEST(RetentionPolicy, RawValuesTitlesAndAges)
{
    EXPECT_EQ(retentionPolicyFromString(u"days365"_s), RetentionPolicy::days365);
    EXPECT_EQ(title(RetentionPolicy::days365), u"Keep for a year"_s);
    EXPECT_EQ(days(RetentionPolicy::days365), 365);
    // Parsing is case-sensitive, and unknown text yields nullopt rather than a default policy.
    EXPECT_EQ(retentionPolicyFromString(u"Days365"_s), std::nullopt);
    EXPECT_EQ(retentionPolicyFromString(u"forever"_s), std::nullopt);
    EXPECT_EQ(toString(RetentionPolicy::days30), u"days30"_s);
    EXPECT_EQ(sweepAgeSeconds(RetentionPolicy::keepForever), std::nullopt);
    // 90 days of 86,400 seconds each.
    EXPECT_EQ(sweepAgeSeconds(RetentionPolicy::days90), 7'776'000);
}
