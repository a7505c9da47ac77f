/*
 * Has espeak-ng speak a known sentence, turns it into raw samples with sox and feeds them to the
 * recogniser as a microphone would. The signals are connected before the session begins and fill
 * local variables, which the wait loop and the checks after it read. Without the recogniser or
 * either tool the test is skipped.
 */
#include "DesktopSession.h"
#include "linux/SpeechRecognizer/SphinxRecognizer.h"

#include "support/RunTask.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(SpeechRecognizer, SpokenWordsGivePartialsThenTheFinalSentence)
{
    SphinxRecognizer recognizer;
    if (!recognizer.availability().available)
        GTEST_SKIP() << recognizer.availability().reason.toStdString();
    if (QStandardPaths::findExecutable(u"espeak-ng"_s).isEmpty()
        || QStandardPaths::findExecutable(u"sox"_s).isEmpty())
        GTEST_SKIP() << "espeak-ng and sox make the speech";

    Tests::DesktopSession session;
    const QString wav = session.home() + u"/speech.wav"_s;
    const QString raw = session.home() + u"/speech.raw"_s;
    ASSERT_EQ(session.run(u"espeak-ng"_s, { u"-w"_s, wav, u"the quick brown fox jumps"_s }), 0);
    // The system's one audio format; no dither, so the fixture is the same every run.
    ASSERT_EQ(session.run(u"sox"_s,
                          { u"-D"_s, wav, u"-r"_s, u"16000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s,
                            u"-e"_s, u"signed-integer"_s, u"-t"_s, u"raw"_s, raw }),
              0);
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray audio = file.readAll();
    // At 16000 samples of two bytes a second, this asks for more than half a second of sound, so
    // an empty or cut-off file stops here.
    ASSERT_GT(audio.size(), 16000);

    EXPECT_EQ(recognizer.supportedLocales(), QStringList { u"en-US"_s });
    // A refused language must leave the recogniser usable, since the same object begins in English
    // below.
    EXPECT_EQ(recognizer.begin(u"fr-FR"_s), ActionResult::failed);

    QStringList partials;
    QString final;
    QObject::connect(&recognizer, &SpeechRecognizer::partial,
                     [&](const QString &text) { partials << text; });
    QObject::connect(&recognizer, &SpeechRecognizer::finalResult,
                     [&](const QString &text) { final = text; });
    QString failure;
    QObject::connect(&recognizer, &SpeechRecognizer::failed,
                     [&](const QString &text) { failure = text; });
    ASSERT_EQ(
        recognizer.begin(u"en-US"_s,
                         { u"The quick brown fox jumps."_s, u"Hello world"_s, u"Good morning"_s }),
        ActionResult::ok);
    // 640 bytes are 320 samples, or 20 ms; the last piece may be shorter, as mid() stops at the
    // end of the data.
    for (qsizetype at = 0; at < audio.size(); at += 640)
        recognizer.feed(audio.mid(at, 640));
    // A little silence, as a speaker would leave before letting go of the key.
    recognizer.feed(QByteArray(16000, '\0'));
    recognizer.end();

    QDeadlineTimer deadline(20000);
    // Either signal ends the wait, so a failure shows at once instead of after the full 20
    // seconds.
    while (final.isEmpty() && failure.isEmpty() && !deadline.hasExpired()) {
        Tests::processPendingEvents(1);
        QThread::msleep(5);
    }
    EXPECT_EQ(failure, QString());
    // Synthetic speech is hard on the recogniser; the sentence's words come out in order.
    EXPECT_TRUE(final.startsWith(u"the quick brown fox"_s)) << final.toStdString();
    ASSERT_FALSE(partials.isEmpty());
    EXPECT_NE(partials.front(), final) << "the hypothesis grew while the words came in";
}
