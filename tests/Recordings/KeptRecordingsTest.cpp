/*
 * Runs the store of kept recordings on a real temporary folder, with a clock that the tests move
 * by hand. keep() writes a sound file and a details file under one id, recordings() lists the
 * valid ones newest first and clears away what is not, audio() gives the samples back and remove()
 * deletes the pair. Tests that plant files of their own keep a recording first, so the folder is
 * there, and call recordings() before looking at what is left.
 */
#include "Audio/WavFile.h"
#include "Base/Clock.h"
#include "Recordings/KeptRecordings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Raw samples of two bytes each, without a header. At 16000 samples a second in one channel, 32000
// bytes are one second of sound. A different fill tells recordings apart.
QByteArray speech(int bytes, char fill = 'x')
{
    return QByteArray(bytes, fill);
}

// Keeps only the permission bits, so the file type does not get into the comparison. A path that
// cannot be read gives -1, which equals no mode.
int modeOf(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// The assertion leaves only this helper: the calling test goes on, though already marked as
// failed. The file is closed on return, so its bytes are on disk before the store looks.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The order of the members matters: store is built from dir and clock, so both must come before
// it. They are destroyed in reverse, so the store is gone before its folder is deleted. The clock
// is shared, and moving it ages what the store holds.
class KeptRecordingsTest : public testing::Test {
protected:
    QString folder() const { return dir.path() + u"/Recordings"_s; }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    KeptRecordings store { folder(), clock };
};

} // namespace

TEST_F(KeptRecordingsTest, AKeptRecordingIsTheOwnersAloneAndComesBackWithItsDetails)
{
    QSignalSpy changed(&store, &KeptRecordings::changed);
    KeptRecording details;
    details.language = u"de"_s;
    details.appName = u"Mousepad"_s;
    details.appBundleID = u"org.xfce.mousepad"_s;
    const std::optional<KeptRecording> kept = store.keep(speech(32000), details);
    ASSERT_TRUE(kept);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(kept->heardAt.toSecsSinceEpoch(), clock->now().toSecsSinceEpoch());
    // Counts the samples alone, without the header of the sound file.
    EXPECT_EQ(kept->audioBytes, 32000);

    // Recordings hold the user's voice, so nobody but the owner may enter the folder or read
    // either file.
    EXPECT_EQ(modeOf(folder()), 0700);
    EXPECT_EQ(modeOf(folder() + u"/"_s + kept->id + u".wav"_s), 0600);
    EXPECT_EQ(modeOf(folder() + u"/"_s + kept->id + u".json"_s), 0600);

    const QList<KeptRecording> all = store.recordings();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0], *kept);
    EXPECT_EQ(all[0].language, u"de"_s);
    EXPECT_EQ(all[0].appBundleID, u"org.xfce.mousepad"_s);
    EXPECT_EQ(store.audio(kept->id), speech(32000));

    store.remove(kept->id);
    // One signal for keeping and one for removing: the listing and reading in between announced
    // nothing.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(store.recordings().isEmpty());
    EXPECT_FALSE(store.audio(kept->id));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(KeptRecordingsTest, OnlyTheNewestFewAreKeptNewestFirst)
{
    QStringList ids;
    // The clock moves on after every odd i, so recordings 0 and 1 share a time, 2 and 3 the next.
    // Two more than the limit are kept, and the first two must drop out.
    for (int i = 0; i < KeptRecordings::limit + 2; ++i) {
        const auto kept = store.keep(speech(3200, char('a' + i)), {});
        ASSERT_TRUE(kept);
        ids.prepend(kept->id);
        // Two in the same millisecond stay apart and in order.
        if (i % 2 == 1)
            clock->advance(1);
    }
    const QList<KeptRecording> all = store.recordings();
    ASSERT_EQ(all.size(), KeptRecordings::limit);
    for (int i = 0; i < KeptRecordings::limit; ++i)
        EXPECT_EQ(all[i].id, ids[i]);
    // The newest was made with i at limit + 1, hence its letter.
    EXPECT_EQ(store.audio(all[0].id), speech(3200, char('a' + KeptRecordings::limit + 1)));
    // Two files for each recording: those that dropped out left neither sound nor details behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 2 * KeptRecordings::limit);
}

TEST_F(KeptRecordingsTest, ARecordingGoesAfterAWeek)
{
    const auto kept = store.keep(speech(3200), {});
    ASSERT_TRUE(kept);
    // The limit is inclusive: at exactly lifetimeSeconds the recording is still listed, one second
    // later it is gone.
    clock->setNow(clock->now().addSecs(KeptRecordings::lifetimeSeconds));
    EXPECT_EQ(store.recordings().size(), 1) << "a week to the second is still within the week";
    clock->setNow(clock->now().addSecs(1));
    EXPECT_TRUE(store.recordings().isEmpty());
    EXPECT_FALSE(store.audio(kept->id));
}

// Whatever lies in the folder, the good recordings are listed and the bad ones never block them.
TEST_F(KeptRecordingsTest, BadFilesAreRemovedAndNeverBlockTheGoodOnes)
{
    const auto good = store.keep(speech(6400), KeptRecording { {}, {}, u"en"_s, {}, {}, 0 });
    ASSERT_TRUE(good);
    struct Case {
        const char *name;
        const char *id;
        QByteArray wav; // empty: no audio file
        QByteArray json; // empty: no details file
        bool listed;
    };
    QByteArray wrongRate = WavFile::encode(speech(3200), 44100, 1);
    QByteArray stereo = WavFile::encode(speech(3200), 16000, 2);
    // The header still promises 3200 bytes of sound, but the file ends before them.
    QByteArray truncated = WavFile::encode(speech(3200), 16000, 1).left(1000);
    const QByteArray sound = WavFile::encode(speech(3200), 16000, 1);
    // The sound decides: bad or absent details do not cost a recording its place, but a wrong
    // format or missing samples do. The last row has good sound and differs by its id, which
    // carries the time. The listed ids must therefore stay close to the manual clock's own time.
    const Case cases[] = {
        { "details unreadable", "20251211T000001000Z-1", sound, "{not json", true },
        { "no details", "20251211T000002000Z-1", sound, {}, true },
        { "cut short", "20251211T000003000Z-1", truncated, "{}", false },
        { "another rate", "20251211T000004000Z-1", wrongRate, "{}", false },
        { "two channels", "20251211T000005000Z-1", stereo, "{}", false },
        { "not a sound", "20251211T000006000Z-1", "hello there", "{}", false },
        { "only a header", "20251211T000007000Z-1", WavFile::encode({}, 16000, 1), "{}", false },
        { "details without audio", "20251211T000008000Z-1", {}, "{}", false },
        { "dated far ahead", "20991212T000008000Z-1", sound, "{}", false },
    };
    for (const Case &row : cases) {
        if (!row.wav.isEmpty())
            write(folder() + u"/"_s + QString::fromLatin1(row.id) + u".wav"_s, row.wav);
        if (!row.json.isEmpty())
            write(folder() + u"/"_s + QString::fromLatin1(row.id) + u".json"_s, row.json);
    }
    // Not the store's: left alone.
    write(folder() + u"/notes.txt"_s, "mine");

    // This call does the clearing, so the checks on the files below must come after it.
    const QList<KeptRecording> all = store.recordings();
    QStringList listed;
    for (const KeptRecording &record : all)
        listed.append(record.id);
    EXPECT_EQ(listed.first(), good->id);
    EXPECT_EQ(all.first().language, u"en"_s);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QString id = QString::fromLatin1(row.id);
        EXPECT_EQ(listed.contains(id), row.listed);
        // Being left out of the list also means being deleted from disk.
        EXPECT_EQ(QFileInfo::exists(folder() + u"/"_s + id + u".wav"_s), row.listed);
        EXPECT_EQ(store.audio(id).has_value(), row.listed);
        if (row.listed) {
            EXPECT_EQ(store.audio(id), speech(3200));
        }
    }
    EXPECT_TRUE(QFileInfo::exists(folder() + u"/notes.txt"_s));
    // Names that are not the store's are never touched, not even by a removal.
    store.remove(u"../notes"_s);
    EXPECT_TRUE(QFileInfo::exists(folder() + u"/notes.txt"_s));
}

// A process killed while it wrote a recording leaves the write's temporary behind: it holds the
// user's voice, so it goes at the next look, while other hidden files stay.
TEST_F(KeptRecordingsTest, TemporariesOfUnfinishedWritesAreRemoved)
{
    const auto good = store.keep(speech(3200), {});
    ASSERT_TRUE(good);
    struct Case {
        const char *name;
        QString file;
        bool removed;
    };
    const QString id = u"20251211T000001000Z-1"_s;
    // To be removed, a name needs a dot, a recording's id, .wav or .json, and .tmp- followed by
    // small letters or digits. The last three rows each break one part of that and stay.
    const Case cases[] = {
        { "audio", u"."_s + id + u".wav.tmp-3k9x1z"_s, true },
        { "details", u"."_s + id + u".json.tmp-0"_s, true },
        { "a kept recording's audio", u"."_s + good->id + u".wav.tmp-zz"_s, true },
        { "not a write's number", u"."_s + id + u".wav.tmp-NOTOURS"_s, false },
        { "not a recording", u".notes.txt.tmp-3k9x1z"_s, false },
        { "no name", u".tmp-3k9x1z"_s, false },
    };
    for (const Case &row : cases)
        write(folder() + u"/"_s + row.file, WavFile::encode(speech(3200), 16000, 1));

    // The planted files hold valid sound, yet only the kept recording is counted.
    EXPECT_EQ(store.recordings().size(), 1);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Holds when exactly one of the two is true: the file is still there, or it was to be
        // removed.
        EXPECT_NE(QFileInfo::exists(folder() + u"/"_s + row.file), row.removed);
    }
    EXPECT_EQ(store.audio(good->id), speech(3200));
}

TEST_F(KeptRecordingsTest, NothingIsKeptOfNoAudioOrOfAFolderThatCannotBeMade)
{
    EXPECT_FALSE(store.keep({}, {}));
    // Samples take two bytes, so three bytes end in the middle of one and are refused whole.
    EXPECT_FALSE(store.keep(speech(3), {})) << "half a sample";
    // A plain file in the folder's place makes creating the folder fail whatever rights the test
    // runs with.
    write(dir.path() + u"/blocked"_s, "a file where the folder would be");
    KeptRecordings blocked(dir.path() + u"/blocked"_s, clock);
    EXPECT_FALSE(blocked.keep(speech(3200), {}));
    EXPECT_TRUE(blocked.recordings().isEmpty());
}
