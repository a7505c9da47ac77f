/*
 * Tests how language settings are read from and written to a JSON file, and how the in-memory
 * values change as languages are added, removed and recorded. The file tests work in a temporary
 * folder and ask the fixture for a new store at each step, so a save and the load after it meet
 * through the file rather than through a shared object. The remaining tests drive the memory and
 * settings values directly, with no file at all.
 */
#include "Language/LanguageSettings.h"
#include "LanguageTestSupport.h"

#include "Base/Json.h"
#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

LanguageMemory::AppUse use(const QString &bundleID, const QString &tag)
{
    return { bundleID, SpokenLanguage(tag) };
}

class LanguageStoreTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a folder that was
    // never made.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // The fixture itself does not make this subfolder, which lets one test put a plain file at the
    // same path.
    QString directory() const { return folder.path() + u"/Quillora"_s; }
    LanguageStore store() const { return LanguageStore(directory()); }
    QString filePath() const { return store().filePath(); }

    QTemporaryDir folder;
    // Handed to load as the language to fall back on: when a file names no usable candidate, this
    // one becomes the only candidate.
    SpokenLanguage system = lang(u"en-US"_s);
};

} // namespace

TEST_F(LanguageStoreTest, ReadsEachKeyByItsOwnFallback)
{
    const LanguageSettings defaults = LanguageSettings::defaults(system);
    // The damage done by a bad value depends on where it stands. A candidates value that isn't an
    // array drops the whole file, the valid output included, while an empty array only brings in
    // the system language and keeps the pin. Inside a list, bad elements are skipped one by one:
    // numbers, null, empty tags and repeats go, so six candidates leave en-US and de-DE. A
    // recentApps that isn't an array empties the memory along with its valid lastUsed, but a bad
    // lastUsed costs only itself.
    const struct {
        const char *name;
        QByteArray file;
        LanguageSettings expected;
    } cases[] = {
        { "noCandidatesKeepsPin",
          R"({"candidates": [], "selection": {"mode": "fixed", "language": "de-DE"}})",
          LanguageSettings(LanguageSelection::fixed(lang(u"de-DE"_s)), { system }, {}, {}) },
        { "candidatesNotArray", R"({"candidates": "en-US", "output": "de-DE"})", defaults },
        { "topLevelArray", R"(["en-US"])", defaults },
        { "notJson", "{ nope", defaults },
        { "candidateElements", R"({"candidates": ["en_us", 7, "en-US", "", "de-DE", null]})",
          LanguageSettings({}, langs({ u"en-US"_s, u"de-DE"_s }), {}, {}) },
        { "fixedWithoutLanguage", R"({"candidates": ["de-DE"], "selection": {"mode": "fixed"}})",
          LanguageSettings({}, langs({ u"de-DE"_s }), {}, {}) },
        { "unknownMode",
          R"({"candidates": ["de-DE"], "selection": {"mode": "pinned", "language": "de-DE"}})",
          LanguageSettings({}, langs({ u"de-DE"_s }), {}, {}) },
        { "modeOfWrongType", R"({"candidates": ["de-DE"], "selection": {"mode": 1}})",
          LanguageSettings({}, langs({ u"de-DE"_s }), {}, {}) },
        // A pin of the empty tag is read as it stands, not as Auto.
        { "pinnedEmptyTag",
          R"({"candidates": ["de-DE"], "selection": {"mode": "fixed", "language": ""}})",
          LanguageSettings(LanguageSelection::fixed(lang(u""_s)), langs({ u"de-DE"_s }), {}, {}) },
        { "memoryNotAnArray",
          R"({"candidates": ["de-DE"], "memory": {"recentApps": 3, "lastUsed": "de-DE"},
              "selection": {"mode": "fixed", "language": "fr_fr"}})",
          LanguageSettings(LanguageSelection::fixed(lang(u"fr-FR"_s)), langs({ u"de-DE"_s }),
                           LanguageMemory::empty(), {}) },
        { "memoryElements",
          R"({"candidates": ["de-DE"], "memory": {"lastUsed": 4, "recentApps": [
              {"bundleID": "a", "language": "de_de"}, {"bundleID": "b"}, {"bundleID": "", "language": "x"},
              {"bundleID": "a", "language": "fr-FR"}, 5, {"bundleID": "c", "language": 1},
              {"bundleID": "d", "language": "it-IT"}]}})",
          LanguageSettings(
              {}, langs({ u"de-DE"_s }),
              LanguageMemory({ use(u"a"_s, u"de-DE"_s), use(u"d"_s, u"it-IT"_s) }, std::nullopt),
              {}) },
        { "outputOfWrongType", R"({"candidates": ["de-DE"], "output": 3})",
          LanguageSettings({}, langs({ u"de-DE"_s }), {}, {}) },
        { "output", R"({"candidates": ["de-DE"], "output": "fr_fr"})",
          LanguageSettings({}, langs({ u"de-DE"_s }), {}, lang(u"fr-FR"_s)) },
    };
    // Has to come before the loop, whose first row creates the file.
    EXPECT_EQ(store().load(system), defaults); // no file
    for (const auto &row : cases) {
        // A failed EXPECT does not stop the loop, so the trace is what tells which row went wrong.
        SCOPED_TRACE(row.name);
        Tests::writeFile(filePath(), row.file);
        EXPECT_EQ(store().load(system), row.expected);
    }
}

TEST_F(LanguageStoreTest, MemoryKeepsTheFirstFiftyDistinctApplications)
{
    // The candidates key is left out of this file altogether; unlike a value of the wrong type,
    // that does not cost the memory.
    QJsonArray apps;
    for (int i = 0; i < 60; ++i)
        apps.append(
            QJsonObject { { u"bundleID"_s, u"app.%1"_s.arg(i) }, { u"language"_s, u"en-US"_s } });
    // A second entry for app.0, right behind the first and in another language, makes 61 entries
    // for 60 applications. The first must win, so the front stays en-US.
    apps.insert(1, QJsonObject { { u"bundleID"_s, u"app.0"_s }, { u"language"_s, u"de-DE"_s } });
    Tests::writeFile(filePath(),
                     Json::serialize(QJsonObject {
                         { u"memory"_s, QJsonObject { { u"recentApps"_s, apps } } } }));
    const LanguageMemory memory = store().load(system).memory();
    // Fatal, because front() and back() below must not be called on an empty list.
    ASSERT_EQ(memory.recentApps().size(), 50);
    EXPECT_EQ(memory.recentApps().front(), use(u"app.0"_s, u"en-US"_s));
    // app.0 to app.49 are fifty distinct applications. Had the repeated app.0 taken a place, the
    // last would be app.48.
    EXPECT_EQ(memory.recentApps().back().bundleID, u"app.49"_s);
}

TEST_F(LanguageStoreTest, SavesSortedAndReadsBackEqual)
{
    LanguageMemory memory;
    memory.record(lang(u"de-DE"_s), u"com.example.mail"_s);
    const LanguageSettings settings(LanguageSelection::fixed(lang(u"de-DE"_s)),
                                    langs({ u"en-US"_s, u"de-DE"_s }), memory, lang(u"fr-FR"_s));
    store().save(settings);
    EXPECT_EQ(store().load(system), settings);
    // Compares exact bytes: keys sorted at each level, four spaces of indent and a newline at the
    // end. Only keys are sorted; the candidates keep the user's order, en-US before de-DE.
    EXPECT_EQ(Tests::readFile(filePath()), QByteArray(R"({
    "candidates": [
        "en-US",
        "de-DE"
    ],
    "memory": {
        "lastUsed": "de-DE",
        "recentApps": [
            {
                "bundleID": "com.example.mail",
                "language": "de-DE"
            }
        ]
    },
    "output": "fr-FR",
    "selection": {
        "language": "de-DE",
        "mode": "fixed"
    }
}
)"));

    // Optional keys are left out, never written as null.
    store().save(LanguageSettings::defaults(system));
    const QJsonObject plain = Json::parseObject(Tests::readFile(filePath()));
    EXPECT_FALSE(plain.contains(u"output"_s));
    EXPECT_FALSE(plain.value(u"memory"_s).toObject().contains(u"lastUsed"_s));
    // Auto is written as a mode alone, with no language key. The extra parentheses keep the macro
    // from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(plain.value(u"selection"_s).toObject(), (QJsonObject { { u"mode"_s, u"auto"_s } }));
}

TEST_F(LanguageStoreTest, UnreadableFileIsKeptAsideBeforeItIsReplaced)
{
    Tests::writeFile(filePath(), "{ not json");
    EXPECT_EQ(store().load(system), LanguageSettings::defaults(system));
    // Load and save run on separate store objects, so no member set by the failed load can tell
    // the save that the old bytes must be kept.
    store().save(LanguageSettings::defaults(lang(u"de-DE"_s)));
    QFile aside(store().filePath() + u".unreadable"_s);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}

TEST_F(LanguageStoreTest, SaveIntoAFolderThatCannotBeMadeThrows)
{
    QDir().mkpath(folder.path());
    // A plain file where the folder should go makes creating it fail. Unlike removed write
    // permission, this also holds when the tests run as root.
    QFile blocker(folder.path() + u"/Quillora"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_ANY_THROW(store().save(LanguageSettings::defaults(system)));
}

TEST(LanguageMemory, RecordMovesTheApplicationToTheFront)
{
    LanguageMemory memory;
    // Each new application goes to the front, so after the loop app.0 is the oldest and stands
    // last.
    for (int i = 0; i < LanguageMemory::appCapacity; ++i)
        memory.record(lang(u"en-US"_s), u"app.%1"_s.arg(i));
    // Recording a known application again replaces its language and moves it, without adding an
    // entry: the size stays at capacity and app.0 is not pushed out.
    memory.record(lang(u"de-DE"_s), u"app.10"_s);
    EXPECT_EQ(memory.recentApps().size(), LanguageMemory::appCapacity);
    EXPECT_EQ(memory.recentApps().front(), use(u"app.10"_s, u"de-DE"_s));
    EXPECT_EQ(memory.language(u"app.10"_s), lang(u"de-DE"_s));
    EXPECT_EQ(memory.recentApps().back().bundleID, u"app.0"_s);

    memory.record(lang(u"fr-FR"_s), u"app.new"_s); // the 51st distinct application
    EXPECT_EQ(memory.recentApps().size(), LanguageMemory::appCapacity);
    // app.new pushed out app.0, so the next oldest, app.1, is now last.
    EXPECT_EQ(memory.recentApps().back().bundleID, u"app.1"_s);
    EXPECT_EQ(memory.language(u"app.0"_s), std::nullopt);

    // With no application, or an empty ID, record changes only the last used language; the list
    // must stay exactly as it was.
    const QList<LanguageMemory::AppUse> before = memory.recentApps();
    memory.record(lang(u"it-IT"_s), std::nullopt);
    memory.record(lang(u"ja-JP"_s), u""_s);
    EXPECT_EQ(memory.recentApps(), before);
    EXPECT_EQ(memory.lastUsed(), lang(u"ja-JP"_s));
    // An unknown application gets no answer, even though a last used language is there to offer.
    EXPECT_EQ(memory.language(std::nullopt), std::nullopt);
}

TEST(LanguageSettings, TickingAndUnticking)
{
    // The constructor cleans its candidates: en_us is en-US in another spelling and the empty tag
    // is dropped, so four tags leave two.
    LanguageSettings settings(LanguageSelection::fixed(lang(u"de-DE"_s)),
                              langs({ u"en-US"_s, u"de-DE"_s, u"en_us"_s, u""_s }), {},
                              lang(u"fr-FR"_s));
    EXPECT_EQ(settings.candidates(), langs({ u"en-US"_s, u"de-DE"_s }));

    // Of these three only ja-JP is new; EN-us is already there by its canonical spelling, and the
    // empty tag is ignored.
    settings.add(lang(u"ja-JP"_s));
    settings.add(lang(u"EN-us"_s));
    settings.add(lang(u""_s));
    EXPECT_EQ(settings.candidates(), langs({ u"en-US"_s, u"de-DE"_s, u"ja-JP"_s }));

    settings.remove(lang(u"en-US"_s)); // not the pinned one
    EXPECT_EQ(settings.selection(), LanguageSelection::fixed(lang(u"de-DE"_s)));
    settings.remove(lang(u"fr-FR"_s)); // the output language is not a candidate
    EXPECT_EQ(settings.output(), lang(u"fr-FR"_s));
    settings.remove(lang(u"de-DE"_s)); // the pinned one
    // A pin must not outlive its candidate, so removing de-DE also turns the selection back to
    // Auto.
    EXPECT_TRUE(settings.selection().isAuto());
    EXPECT_EQ(settings.candidates(), langs({ u"ja-JP"_s }));

    // An empty system tag gives no candidates at all, so code reading the list must cope with it
    // being empty.
    EXPECT_TRUE(LanguageSettings::defaults(lang(u""_s)).candidates().isEmpty());
    EXPECT_FALSE(LanguageSelection::fixed(lang(u""_s)).isAuto());
    EXPECT_NE(LanguageSelection::fixed(lang(u""_s)), LanguageSelection::automatic());
}
