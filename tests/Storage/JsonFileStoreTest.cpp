/*
 * Runs JsonFileStore against real files in a temporary folder: loading with a decoder and a
 * fallback, saving, and what becomes of a file that cannot be used. Most tests write raw bytes,
 * load them, save, and then judge the result by the bytes, names and modes on disk as well as by
 * the state the store reports. A load sets that state, and a save acts on it: an unusable file is
 * first kept aside under a new name, and only then is the new content written to a temporary file
 * and renamed into place. The log capture and the two file hooks are shared by the whole process,
 * so the fixture puts them back after each test.
 */
#include "Storage/JsonFileStore.h"

#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "Base/Json.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The decoder of a tiny store: {"count": <int>}.
int decodeCount(const QByteArray &bytes)
{
    // Bad input is reported by throwing, never by a special number: text that is not JSON, a
    // document that is not an object and a count that is a string must all end as unusable.
    return Json::toInt(Json::parseObject(bytes).value(u"count"_s));
}

// Log lines of the diagnostics category, captured while the test runs.
QStringList capturedLines;
// Kept at file scope because a Qt message handler is a plain function and cannot reach the
// fixture's members.
QtMessageHandler previousHandler = nullptr;
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Lines of the diagnostics category are collected and not printed; everything else goes on to
    // the handler that was installed before, so other warnings still show up.
    if (QByteArray(context.category).startsWith("dev.brackwater.quillora.diag"))
        capturedLines.append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
// own, which is deleted along with the fixture.
class JsonFileStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The list outlives a test, so lines of an earlier one would otherwise satisfy logged() in
        // this one.
        capturedLines.clear();
        previousHandler = qInstallMessageHandler(capture);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        // Cleared here as well as in the tests, because a failed ASSERT leaves a test early. A
        // throwing hook left behind would make the saves of later tests fail.
        Files::Internal::setKeepAsideHook({});
        Files::Internal::setBeforeRenameHook({});
    }

    QString folder() const { return m_folder.path(); }
    QString file(const QString &name) const { return m_folder.filePath(name); }
    // Each call gives a store that has read nothing yet, so calling it again on the same folder
    // acts like a restart of the program.
    JsonFileStore store(JsonFileStore::Options options = {}) const
    {
        return JsonFileStore(folder(), u"counter.json"_s, options);
    }
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytesOf(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Searches all lines since SetUp, so in a test with several cases a line from any earlier case
    // counts.
    bool logged(const QString &fragment) const
    {
        return std::any_of(capturedLines.begin(), capturedLines.end(),
                           [&](const QString &line) { return line.contains(fragment); });
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(JsonFileStoreTest, LoadGivesTheValueOrTheFallbackWithItsState)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> content; // nullopt: no file
        bool emptyIsMissing;
        int value;
        LoadState state;
    };
    // The fallback is -1, which no document here contains, so a value of -1 shows that nothing was
    // decoded. An empty file is the one content whose state depends on an option: missing with
    // emptyIsMissing, unusable without it.
    const Case cases[] = {
        { "no file", std::nullopt, true, -1, LoadState::missing },
        { "good document", QByteArray(R"({"count":3})"), true, 3, LoadState::ok },
        { "empty file", QByteArray(), true, -1, LoadState::missing },
        { "empty file where the rule calls it unusable", QByteArray(), false, -1,
          LoadState::unusable },
        { "not JSON", QByteArray("{\"count\":"), true, -1, LoadState::unusable },
        { "wrong shape", QByteArray("[1,2]"), true, -1, LoadState::unusable },
        { "wrong type", QByteArray(R"({"count":"3"})"), true, -1, LoadState::unusable },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of the case before, or the "no file" case would depend on its place
        // in the table.
        QFile::remove(file(u"counter.json"_s));
        if (c.content)
            put(u"counter.json"_s, *c.content);
        JsonFileStore s = store({ .emptyIsMissing = c.emptyIsMissing });
        const Loaded<int> loaded = s.load(decodeCount, -1);
        EXPECT_EQ(loaded.value, c.value);
        EXPECT_EQ(loaded.state, c.state);
        EXPECT_EQ(s.state(), c.state);
        // Reading counts as done even when there was no file or its content was refused.
        EXPECT_TRUE(s.hasRead());
    }
}

TEST_F(JsonFileStoreTest, AFolderInPlaceOfTheFileIsUnusable)
{
    // Something is there but it cannot be read as a file, so the state must be unusable and not
    // missing.
    ASSERT_TRUE(QDir(folder()).mkpath(u"counter.json"_s));
    JsonFileStore s = store();
    EXPECT_EQ(s.load(decodeCount, -1).state, LoadState::unusable);
}

// A file larger than its kind ever is counts as unusable before a byte of it is decoded (a huge
// one would hold up the start, and the end with it); it stays where it is, whole, until the next
// save keeps it aside.
TEST_F(JsonFileStoreTest, AFileLargerThanItsKindIsUnusableAndKeptWhole)
{
    struct Case {
        const char *name;
        QByteArray content;
        int value;
        LoadState state;
    };
    // The limit of 16 bytes is inclusive: {"count": takes 9 bytes, six digits make 15 and the
    // closing brace 16. A seventh digit makes 17, and the file is refused although it is valid
    // JSON.
    const Case cases[] = {
        { "exactly the most", QByteArray(R"({"count":123456})"), 123456, LoadState::ok },
        { "a byte more", QByteArray(R"({"count":1234567})"), -1, LoadState::unusable },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put(u"counter.json"_s, c.content);
        JsonFileStore s = store({ .maximumBytes = 16 });
        EXPECT_EQ(s.load(decodeCount, -1).value, c.value);
        EXPECT_EQ(s.state(), c.state);
    }
    EXPECT_TRUE(logged(u"larger than 16 bytes"_s));

    // Sixty megabytes of a document that never ends, under the default most.
    {
        QFile big(file(u"counter.json"_s));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
        big.write("{\"count\":[");
        // resize() extends the file to 60 * 1024 * 1024 = 62914560 bytes without the test having
        // to hold that much in memory.
        ASSERT_TRUE(big.resize(60 * 1024 * 1024));
    }
    JsonFileStore s = store();
    EXPECT_EQ(s.load(decodeCount, -1).state, LoadState::unusable);
    EXPECT_EQ(QFileInfo(file(u"counter.json"_s)).size(), 60 * 1024 * 1024);
    s.save(R"({"count":1})");
    // The size shows that the whole file was kept, not just the part below the limit.
    EXPECT_EQ(QFileInfo(file(u"counter.json.unreadable"_s)).size(), 60 * 1024 * 1024);
    EXPECT_EQ(bytesOf(u"counter.json"_s), QByteArray(R"({"count":1})"));
}

TEST_F(JsonFileStoreTest, UnusableFilesAreKeptAsideNumberedAndNeverOverwritten)
{
    // Three incidents in a row: each bad file gets its own copy, the first is never lost.
    const QByteArray bad[] = { "broken one", "broken two", "broken three" };
    // Each round uses a new store, so the number of the next copy has to come from the files
    // already in the folder and not from the store's memory.
    for (const QByteArray &content : bad) {
        put(u"counter.json"_s, content);
        JsonFileStore s = store();
        ASSERT_EQ(s.load(decodeCount, 0).state, LoadState::unusable);
        s.save(R"({"count":1})");
        // A successful save makes the state ok. Without that, the second save would set the good
        // {"count":1} aside as if it were damaged.
        EXPECT_EQ(s.state(), LoadState::ok);
        // A second save has nothing to keep aside.
        s.save(R"({"count":2})");
    }
    // The first copy has no number and the following ones count from 2. There are three rounds
    // with two saves each, so a fourth copy would mean that a good file was kept aside.
    EXPECT_EQ(bytesOf(u"counter.json.unreadable"_s), QByteArray("broken one"));
    EXPECT_EQ(bytesOf(u"counter.json.unreadable.2"_s), QByteArray("broken two"));
    EXPECT_EQ(bytesOf(u"counter.json.unreadable.3"_s), QByteArray("broken three"));
    EXPECT_FALSE(QFileInfo::exists(file(u"counter.json.unreadable.4"_s)));
    EXPECT_EQ(bytesOf(u"counter.json"_s), QByteArray(R"({"count":2})"));

    // Every fallback and every keep-aside is in the log, by file name only.
    EXPECT_TRUE(logged(u"counter.json cannot be used"_s));
    EXPECT_TRUE(logged(u"kept the unusable counter.json aside as counter.json.unreadable.3"_s));
    // Each bad content contains the word "broken", so this one check covers all three: file
    // content must not reach the log.
    EXPECT_FALSE(logged(u"broken"_s));
}

TEST_F(JsonFileStoreTest, MissingOrGoodFilesAreWrittenWithoutKeepingAnythingAside)
{
    // Missing and ok are the two states in which a save may write straight away, as there is
    // nothing damaged to preserve.
    for (const bool exists : { false, true }) {
        SCOPED_TRACE(exists ? "good file" : "no file");
        if (exists)
            put(u"counter.json"_s, R"({"count":5})");
        JsonFileStore s = store();
        s.load(decodeCount, 0);
        s.save(R"({"count":6})");
        EXPECT_EQ(bytesOf(u"counter.json"_s), QByteArray(R"({"count":6})"));
        EXPECT_FALSE(QFileInfo::exists(file(u"counter.json.unreadable"_s)));
    }
}

TEST_F(JsonFileStoreTest, AFailedKeepAsideBlocksTheWriteUntilItWorks)
{
    put(u"counter.json"_s, "precious but broken");
    JsonFileStore s = store();
    ASSERT_EQ(s.load(decodeCount, 0).state, LoadState::unusable);

    // The hook stands in for a folder that refuses the copy. The save must then give up before it
    // writes, because the damaged file is still the only one there is.
    Files::Internal::setKeepAsideHook(
        [](const QString &) { throw Files::FileError(u"refused for the test"_s); });
    EXPECT_THROW(s.save(R"({"count":1})"), Files::FileError);
    EXPECT_EQ(bytesOf(u"counter.json"_s), QByteArray("precious but broken"));
    // The state stays unusable after the failure, and this is what makes the next save try the
    // keep-aside again instead of overwriting the file.
    EXPECT_TRUE(s.isUnusable());
    EXPECT_TRUE(logged(u"counter.json not saved"_s));

    // The next save tries again.
    Files::Internal::setKeepAsideHook({});
    s.save(R"({"count":1})");
    EXPECT_EQ(bytesOf(u"counter.json.unreadable"_s), QByteArray("precious but broken"));
    EXPECT_EQ(bytesOf(u"counter.json"_s), QByteArray(R"({"count":1})"));
}

TEST_F(JsonFileStoreTest, AFailedWriteAfterTheKeepAsideLeavesTheCopyAndNoFile)
{
    put(u"counter.json"_s, "broken");
    JsonFileStore s = store();
    s.load(decodeCount, 0);
    // This hook throws later than the keep-aside one: the damaged file already has its new name
    // when the write fails.
    Files::Internal::setBeforeRenameHook(
        [](const QString &) { throw Files::FileError(u"disk full for the test"_s); });
    EXPECT_THROW(s.save(R"({"count":1})"), Files::FileError);
    Files::Internal::setBeforeRenameHook({});
    EXPECT_EQ(bytesOf(u"counter.json.unreadable"_s), QByteArray("broken"));
    // The kept copy is not kept again at the next save.
    s.save(R"({"count":1})");
    // A second copy would mean that the store still took the file for unusable after it had been
    // moved away.
    EXPECT_FALSE(QFileInfo::exists(file(u"counter.json.unreadable.2"_s)));
    EXPECT_EQ(bytesOf(u"counter.json"_s), QByteArray(R"({"count":1})"));
}

TEST_F(JsonFileStoreTest, SecretFilesAreOwnerOnlyAndOthersKeepTheirMode)
{
    // With a umask of 0 the modes seen below are the ones the store asked for. A usual umask such
    // as 022 would strip bits and could hide a mode that is too wide. It holds for the whole
    // process, so the old value is put back at the end.
    const mode_t previous = ::umask(0);
    struct Case {
        const char *name;
        bool secret;
        std::optional<mode_t> existing;
        mode_t expected;
    };
    // A secret ends up as 0600 whatever was there before, even over a file of mode 0644. A plain
    // file takes over the mode of the file it replaces.
    const Case cases[] = {
        { "new secret", true, std::nullopt, 0600 },
        { "secret that was readable by all", true, 0644, 0600 },
        { "plain file keeps its mode", false, 0640, 0640 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file(u"counter.json"_s));
        if (c.existing) {
            put(u"counter.json"_s, R"({"count":0})");
            ASSERT_EQ(::chmod(QFile::encodeName(file(u"counter.json"_s)).constData(), *c.existing),
                      0);
        }
        JsonFileStore s = store({ .secret = c.secret });
        // Stays empty if the hook does not run or stat fails, and the comparison below then fails
        // instead of passing unnoticed.
        std::optional<mode_t> modeBeforeRename;
        Files::Internal::setBeforeRenameHook([&](const QString &temporary) {
            struct stat st { };
            // The mask 07777 drops the file type bits from st_mode and leaves the permissions to
            // compare.
            if (::stat(QFile::encodeName(temporary).constData(), &st) == 0)
                modeBeforeRename = st.st_mode & 07777;
        });
        s.save(R"({"count":1})");
        Files::Internal::setBeforeRenameHook({});
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(file(u"counter.json"_s)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        // The temporary file must have its final mode before the rename. If the mode were set only
        // afterwards, a secret would be readable by others for a moment under its real name.
        EXPECT_EQ(modeBeforeRename, c.expected);
    }
    ::umask(previous);
}

TEST_F(JsonFileStoreTest, SavingCreatesTheFolder)
{
    // Neither of the two folder levels exists yet. Building the store and asking for its path need
    // no folder; the save makes both.
    JsonFileStore s(folder() + u"/nested/deeper"_s, u"counter.json"_s);
    EXPECT_EQ(s.path(), folder() + u"/nested/deeper/counter.json"_s);
    s.save(R"({"count":1})");
    EXPECT_EQ(s.load(decodeCount, 0).value, 1);
}

TEST_F(JsonFileStoreTest, ASaveBeforeAnyLoadStillKeepsAnUnusableFileAside)
{
    // A setter called before anything was loaded: the store's own rule judges the file first.
    struct Case {
        const char *name;
        QByteArray content;
        bool keptAside;
    };
    // An empty file holds nothing worth keeping, so with the default options it is simply
    // replaced, like a good document.
    const Case cases[] = {
        { "not JSON", "{\"count\":", true },
        { "wrong shape", "[1,2]", true },
        { "wrong type", R"({"count":"3"})", true },
        { "good document", R"({"count":3})", false },
        { "empty file", "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An old copy would push the next one to the name ending in .2, and the check below would
        // read the bytes of an earlier case.
        QFile::remove(file(u"counter.json.unreadable"_s));
        put(u"counter.json"_s, c.content);
        // The fourth argument judges content when save comes first. It returns nothing, so
        // throwing is its only way to say that the file is unusable.
        JsonFileStore s(folder(), u"counter.json"_s, {},
                        [](const QByteArray &bytes) { (void)decodeCount(bytes); });
        s.save(R"({"count":1})");
        EXPECT_EQ(bytesOf(u"counter.json"_s), QByteArray(R"({"count":1})"));
        EXPECT_EQ(bytesOf(u"counter.json.unreadable"_s),
                  c.keptAside ? c.content : QByteArray("<none>"));
    }
}

TEST_F(JsonFileStoreTest, TheFirstReadRemovesWhatAKilledWriteLeftBehind)
{
    // The name of a leftover is a dot, the store's file name, ".tmp-" and a random-looking suffix.
    // The store may remove only those with its own file name in them, since other stores can share
    // the folder and be in the middle of a write.
    put(u".counter.json.tmp-5xk2"_s, R"({"count":)");
    put(u".other.json.tmp-5xk2"_s, "another file's");
    put(u"counter.json"_s, R"({"count":4})");
    JsonFileStore s = store({ .secret = true });
    EXPECT_EQ(s.load(decodeCount, 0).value, 4);
    EXPECT_FALSE(QFileInfo::exists(file(u".counter.json.tmp-5xk2"_s)));
    EXPECT_TRUE(QFileInfo::exists(file(u".other.json.tmp-5xk2"_s)));
}

TEST_F(JsonFileStoreTest, AStoreThatIsALinkIsReadAndWrittenThroughIt)
{
    ASSERT_TRUE(QDir(folder()).mkdir(u"synced"_s));
    put(u"synced/counter.json"_s, R"({"count":2})");
    // The link's target is relative, so it has to be resolved against the folder of the link and
    // not the working directory.
    ASSERT_TRUE(QFile::link(u"synced/counter.json"_s, file(u"counter.json"_s)));
    JsonFileStore s = store();
    EXPECT_EQ(s.load(decodeCount, 0).value, 2);
    s.save(R"({"count":3})");
    // Renaming the temporary file onto the link's own name would replace the link with a plain
    // file and leave the linked one stale, so the write has to go to the target.
    EXPECT_TRUE(QFileInfo(file(u"counter.json"_s)).isSymLink());
    EXPECT_EQ(bytesOf(u"synced/counter.json"_s), QByteArray(R"({"count":3})"));

    // Unusable behind the link: kept aside beside the linked file, which is then made anew.
    put(u"synced/counter.json"_s, "damaged");
    // A new store is needed here, as the first one has already read the file and holds the state
    // ok.
    JsonFileStore again = store();
    EXPECT_EQ(again.load(decodeCount, 0).state, LoadState::unusable);
    again.save(R"({"count":1})");
    EXPECT_TRUE(QFileInfo(file(u"counter.json"_s)).isSymLink());
    EXPECT_EQ(bytesOf(u"synced/counter.json.unreadable"_s), QByteArray("damaged"));
    EXPECT_EQ(bytesOf(u"synced/counter.json"_s), QByteArray(R"({"count":1})"));

    // Forgetting forgets the linked file's content too.
    EXPECT_TRUE(again.remove());
    EXPECT_FALSE(QFileInfo::exists(file(u"synced/counter.json"_s)));
}

TEST_F(JsonFileStoreTest, AnUnusableSecretIsKeptAsideAsTheOwnersAlone)
{
    put(u"counter.json"_s, "not tokens");
    // The damaged file starts out readable by everyone, so a keep-aside that merely renamed it
    // would pass 0644 on to the copy.
    ASSERT_EQ(::chmod(QFile::encodeName(file(u"counter.json"_s)).constData(), 0644), 0);
    JsonFileStore s = store({ .secret = true });
    EXPECT_EQ(s.load(decodeCount, 0).state, LoadState::unusable);
    s.save(R"({"count":1})");
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(file(u"counter.json.unreadable"_s)).constData(), &st), 0);
    // Content that cannot be decoded may still contain the secret, so the copy gets the same 0600
    // as the new file.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    ASSERT_EQ(::stat(QFile::encodeName(file(u"counter.json"_s)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
}
