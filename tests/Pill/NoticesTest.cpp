/*
 * Checks how often a notice may appear, what a refusal says and where its slab stands. The budget
 * store counts showings per key in a JSON file, so these tests write real files in temporary
 * folders and open stores on them. Refusal texts depend on the interface language, which is set
 * for the whole process, while placement is pure geometry on rectangles.
 */
#include "Pill/Notices.h"

#include "Base/Files.h"
#include "Interface/Strings.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;

TEST(NoticeBudgetStore, TwoShowingsOverTheLifeOfTheDataAcrossRestarts)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Quillora");
    {
        // The inner scope ends this store before the file is read and a second store opens the
        // same folder, as a restart would.
        NoticeBudgetStore store(folder);
        EXPECT_TRUE(store.shouldShow(QStringLiteral("voiceCommand")));
        EXPECT_TRUE(store.shouldShow(QStringLiteral("voiceCommand")));
        EXPECT_FALSE(store.shouldShow(QStringLiteral("voiceCommand")));
        EXPECT_TRUE(store.shouldShow(QStringLiteral("captureRedirected")));
    }
    QFile file(folder + QStringLiteral("/notice-budgets.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // The refused third request is not counted, so the file says 2 and not 3.
    EXPECT_EQ(root.value(QStringLiteral("voiceCommand")).toObject(),
              (QJsonObject { { QStringLiteral("shown"), 2 } }));
    NoticeBudgetStore relaunched(folder);
    EXPECT_FALSE(relaunched.shouldShow(QStringLiteral("voiceCommand")));
    EXPECT_TRUE(relaunched.shouldShow(QStringLiteral("captureRedirected")));
    EXPECT_FALSE(relaunched.shouldShow(QStringLiteral("captureRedirected")));
}

TEST(NoticeBudgetStore, FileContents)
{
    const struct {
        // A missing count is 0 and unknown fields are ignored. One count of the wrong type
        // discards the whole file: in the fourth row snippetExpanded has used up both showings,
        // yet 2 are allowed again.
        const char *json;
        int allowed; // showings of "snippetExpanded" still allowed
    } rows[] = {
        { R"({"snippetExpanded":{"shown":5}})", 0 },
        { R"({"snippetExpanded":{}})", 2 },
        { R"({"snippetExpanded":{"shown":1,"other":"x"}})", 1 },
        { R"({"voiceCommand":{"shown":"two"},"snippetExpanded":{"shown":2}})", 2 },
        { R"(not json)", 2 },
    };
    for (const auto &row : rows) {
        QTemporaryDir dir;
        Files::writeAtomically(dir.path() + QStringLiteral("/notice-budgets.json"), row.json);
        NoticeBudgetStore store(dir.path());
        int allowed = 0;
        // The bound of 5 makes a store that never refuses fail the comparison instead of looping
        // for ever.
        while (allowed < 5 && store.shouldShow(QStringLiteral("snippetExpanded")))
            ++allowed;
        EXPECT_EQ(allowed, row.allowed) << row.json;
    }
    NoticeBudget budget;
    // Raising to 1 does not lower the default of 2. Raising to 3 after two showings leaves exactly
    // one more.
    budget.raiseLimit(1);
    EXPECT_TRUE(budget.shouldShow());
    EXPECT_TRUE(budget.shouldShow());
    EXPECT_FALSE(budget.shouldShow());
    budget.raiseLimit(3);
    EXPECT_TRUE(budget.shouldShow());
}

TEST(RefusalNotice, UsesTheErrorTextsOfTheInterfaceLanguage)
{
    // Set first, as the generic text is looked up in the current language. No code, an empty one
    // and an unknown one all fall back to it.
    Strings::use(InterfaceLocale::English);
    const QString generic = Strings::forErrorCode(std::nullopt);
    EXPECT_EQ(RefusalNotice::forRefusal(std::nullopt).text, generic);
    EXPECT_EQ(RefusalNotice::forRefusal(QString()).text, generic);
    EXPECT_EQ(RefusalNotice::forRefusal(QStringLiteral("no_such_code_at_all")).text, generic);
    EXPECT_EQ(RefusalNotice::forRefusal(QStringLiteral("x")),
              RefusalNotice::forRefusal(QStringLiteral("x")));
}

TEST(NoticePlacement, BesideThePillAndClampedToTheVisibleFrame)
{
    const QRectF visible(0, 0, 1440, 875);
    // The height is the text plus 16, but at least 32: 17 gives 33, while 10 would give 26. Line
    // heights are rounded up, so 16.2 counts as 17.
    const double h = NoticePlacement::height(17, 17);
    EXPECT_EQ(h, 33);
    EXPECT_EQ(NoticePlacement::height(10, 17), 32);
    EXPECT_EQ(NoticePlacement::height(200, 16.2), 3 * 17 + 16) << "at most three lines count";
    // Here y grows upwards. The slab is 260 wide, 8 from the pill and centred on it: 604 + 116 −
    // 130 = 590. In the last row centring would put it at 959.5, so it is held at 875 − h.
    const struct {
        QRectF pill;
        PillEdge edge;
        QRectF expected;
    } rows[] = {
        { { 604, 0, 232, 56 }, PillEdge::bottom, { 590, 64, 260, h } },
        { { 604, 819, 232, 56 }, PillEdge::top, { 590, 819 - h - 8, 260, h } },
        { { 0, 400, 56, 232 }, PillEdge::left, { 64, 516 - h / 2, 260, h } },
        { { 1384, 400, 56, 232 }, PillEdge::right, { 1116, 516 - h / 2, 260, h } },
        // A pill at the far left of the bottom edge: the slab stays on the display.
        { { 0, 0, 232, 56 }, PillEdge::bottom, { 0, 64, 260, h } },
        // A pill at the top of the left edge: the slab is pulled down below the top.
        { { 0, 875 - 232, 56, 232 }, PillEdge::left, { 64, 875 - 232 + 116 - h / 2, 260, h } },
        { { 1384, 860, 56, 232 }, PillEdge::right, { 1116, 875 - h, 260, h } },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(NoticePlacement::frame(row.pill, row.edge, h, visible), row.expected)
            << pillEdgeName(row.edge).toStdString() << " " << row.pill.x() << "," << row.pill.y();
    }
}
