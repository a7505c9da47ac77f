/*
 * Puts the style room into four states for the languages and looks the gallery walks through,
 * takes a picture of each and checks the layout. A pass builds its own history, model, preview
 * engine and stage, while the file hook is global and has to be cleared by hand. The state decides
 * whether the room is activated, which server the previews talk to and whether a save fails. The
 * order matters: fill the history, build the room, activate it, wait until it is idle, force the
 * failure, settle the layouts, and only then shoot and assert.
 */
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "app/Style/StyleRoom.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Surveying is the room before it is activated; the other three states are reached by activating
// it first and waiting.
enum class StyleState { surveying, outage, saveFailed, previews };

// The result becomes part of the picture's file name, so changing a string here renames the
// pictures. The return after the switch covers a value that is none of the enumerators.
const char *name(StyleState state)
{
    switch (state) {
    case StyleState::surveying:
        return "surveying";
    case StyleState::outage:
        return "outage";
    case StyleState::saveFailed:
        return "savefailed";
    case StyleState::previews:
        return "previews";
    }
    return "";
}

// Scripts the three endpoints as a model server that has one model and always gives the same
// answer. The chat reply comes as two chunks, each a full JSON line: the first carries the text
// with done false, the second ends the stream with done true.
void serveModel(FakeHttpServer &server)
{
    server.replace("GET", u"/api/version"_s, ScriptedReply::json(200, R"({"version": "0.5.1"})"));
    server.replace("GET", u"/api/tags"_s,
                   ScriptedReply::json(200,
                                       R"({"models": [{"name": "qwen2.5:3b", "digest": )"
                                       R"("d1", "size": 1}]})"));
    server.replace("POST", u"/api/chat"_s,
                   ScriptedReply::chunked(
                       200,
                       { R"({"message": {"content": "Sure. Let's meet at three, after lunch."}, )"
                         R"("done": false})"
                         "\n",
                         R"({"done": true})"
                         "\n" },
                       "application/x-ndjson"));
}

} // namespace

TEST_F(GalleryTest, StyleRoomInItsStates)
{
    const QSize size = roomSize();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const StyleState state : { StyleState::surveying, StyleState::outage,
                                        StyleState::saveFailed, StyleState::previews }) {
            const QString file
                = shotName(u"room-style-"_s + QLatin1String(name(state)), locale, paper);
            SCOPED_TRACE(file.toStdString());
            QTemporaryDir dir;
            HistoryService history(std::nullopt);
            HistoryStore *store = runTask(history.store());
            // The first identifier comes from the model's own set for everythingElse, so that
            // application already has a place. The two example identifiers have none, which gives
            // the two unplaced chips expected below.
            const QStringList apps { *bundleIDs(StyleCategory::everythingElse).begin(),
                                     u"org.example.Sketchpad"_s, u"org.example.Ledger"_s };
            // The entries lie 10, 20 and 30 seconds in the past, so they have distinct times and
            // the placed application is the latest.
            for (int i = 0; i < apps.size(); ++i)
                runTask(
                    store->insert(Dictation { QUuid::createUuid(), u"w"_s, u"w"_s,
                                              QDateTime::currentDateTime().addSecs(-10 * (i + 1)),
                                              i == 0       ? u"Notes Keeper"_s
                                                  : i == 1 ? u"Sketchpad"_s
                                                           : u"Ledger"_s,
                                              apps.at(i), false }));
            const InstalledAppTable nothingInstalled;
            StyleModel model(StyleModel::Dependencies {
                StyleSettingsStore(dir.path()), &history, nothingInstalled,
                [] { return QList<SpokenLanguage>(); }, InterfaceLocales::rawValue(locale),
                u"dev.brackwater.quillora"_s });
            FakeHttpServer server;
            // Only the previews state gets a scripted server. The others point the engine at port
            // 1 of the local machine, where the probe is meant to fail.
            if (state == StyleState::previews)
                serveModel(server);
            QNetworkAccessManager network;
            Environment environment;
            environment.set(u"QUILLORA_POLISH"_s, u"ollama"_s);
            StylePreviewEngine previews(StylePreviewEngine::Configuration {
                environment, &network,
                state == StyleState::previews ? server.baseURL() : QUrl(u"http://127.0.0.1:1"_s),
                std::make_shared<ManualClock>(), dir.filePath(u"cache"_s) });
            // The room refers to the model and the previews. The stage is declared after both, so
            // it is destroyed before them at the end of the pass.
            auto *room = new StyleRoom(model, previews);
            Stage stage(room, 0);
            stage.show();
            stage.resize(size);
            // Without activation the survey text stays on screen, which is what the surveying
            // picture needs.
            if (state != StyleState::surveying) {
                room->activate();
                // All three have to be quiet at once, since a survey or probe that is still
                // running could change the cards after the picture. A failed ASSERT leaves only
                // this lambda call, so the remaining states of this language and look are skipped.
                ASSERT_TRUE(processEventsUntil([&] {
                    return model.isIdle() && !model.isSurveying() && !previews.isProbing();
                }));
                if (state == StyleState::previews) {
                    // Every model-run card has finished, refused or failed.
                    ASSERT_TRUE(processEventsUntil([&] {
                        // Cards 1 to 3 are watched and card 0 is left out. A card counts as
                        // finished once its footnote is none of the three progress texts.
                        for (int i = 1; i < 4; ++i) {
                            const QString note = room->cards().at(i)->footnoteLabel()->text();
                            if (note == u"Waiting to run."_s || note == u"Working…"_s
                                || note == u"Writing…"_s)
                                return false;
                        }
                        return true;
                    }));
                }
            }
            if (state == StyleState::saveFailed) {
                // Throwing just before the rename makes the save fail at its last step. The name
                // check limits this to the style settings' temporary file, so other writes go
                // through.
                Files::Internal::setBeforeRenameHook([](const QString &temporary) {
                    if (QFileInfo(temporary).fileName().startsWith(u".style.json"_s))
                        throw Files::FileError(u"The disk is full."_s);
                });
                model.setRegister(StyleRegister::formal, room->tab());
                // The hook outlives this pass, so it is cleared at once; otherwise later style
                // saves would fail as well.
                Files::Internal::setBeforeRenameHook({});
            }
            // Let every nested layout catch up with the texts the cards took last. A probe that
            // fails at once shows the outage while the room is still settling its first layout,
            // and each pass of the cards' wrapped labels may ask for one more: a few rounds.
            for (int i = 0; i < 30; ++i) {
                // A null receiver delivers the pending layout requests of all objects, and
                // processEvents then handles what those layouts posted in turn.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
            const QImage image = shoot(stage, file);

            // Four cards, one of them selected: the tab's register.
            ASSERT_EQ(room->cards().size(), 4);
            // A bool adds 0 or 1, so the sum is the number of selected cards; both none and two
            // would fail.
            int selected = 0;
            for (RegisterCard *card : room->cards())
                selected += card->isSelected();
            EXPECT_EQ(selected, 1);
            // The column is at most 520 wide, 48 in from the page's edge.
            const QWidget *card = room->cards().first();
            EXPECT_EQ(card->mapTo(room, QPoint(0, 0)).x(), 48);
            EXPECT_LE(card->width(), 520);
            if (state == StyleState::surveying) {
                EXPECT_EQ(room->rosterLine()->text(), u"Looking at what you dictate into…"_s);
            }
            // Chips are checked only after activation, because the surveying room has not yet been
            // asked to look at the history.
            if (state != StyleState::surveying) {
                // The unplaced applications are the dashed chips.
                int unplaced = 0;
                for (AppChip *chip : room->chips())
                    unplaced += chip->isUnplaced();
                EXPECT_EQ(unplaced, 2);
            }
        }
    });
}
