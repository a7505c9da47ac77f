// The on-device recogniser's model folder as onboarding sees it: a temporary copy of the installed
// PocketSphinx model, filled file by file while the guide card waits on it. The recogniser, the
// Linux permissions, the readiness probe, the store and the card are the application's own; only
// the clock is the test's, so each hot poll is one step of it.

#include "app/Onboarding/GuideCardView.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Engines/Readiness/SystemReadinessProbe.h"
#include "linux/Permissions/LinuxPermissions.h"
#include "linux/SpeechRecognizer/SphinxRecognizer.h"

#include "Base/Clock.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

const QString installedModel = u"/usr/share/pocketsphinx/model/en-us"_s;

// The model's files, relative to its folder: the three a first look would check come first, so
// that what is still missing at the end are the files a decoder needs as much.
QStringList modelFiles()
{
    QStringList files;
    QDirIterator walk(installedModel, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files.append(QDir(installedModel).relativeFilePath(walk.next()));
    files.sort();
    const QStringList first = { u"en-us/mdef"_s, u"en-us.lm.bin"_s, u"cmudict-en-us.dict"_s };
    QStringList ordered = first;
    for (const QString &file : files)
        if (!first.contains(file))
            ordered.append(file);
    return ordered;
}

bool copyInto(const QString &folder, const QString &file)
{
    QDir().mkpath(QFileInfo(folder + u'/' + file).path());
    return QFile::copy(installedModel + u'/' + file, folder + u'/' + file);
}

// Nobody signed in; accessibility that is off reads plainly denied.
struct SignedOut final : SystemReadinessProbe::Session {
    bool isSignedIn() const override { return false; }
    RequirementStatus accessibilityWhenOff() const override { return RequirementStatus::denied(); }
};

// The application's readiness over the model folder `model`: its recogniser, Linux permissions,
// probe and store; only the clock is the test's, so each poll is one step of it.
struct ModelReadiness {
    ModelReadiness(const QString &model, const QString &data)
        : recognizer(std::make_shared<SphinxRecognizer>(model))
        , permissions(std::make_shared<LinuxPermissions>(nullptr, recognizer, nullptr, nullptr))
        , probe(makeProbe())
        , store(probe, OnboardingProgressFile(data), true, clock)
    {
    }

    QNetworkAccessManager network;
    std::shared_ptr<SphinxRecognizer> recognizer;
    std::shared_ptr<LinuxPermissions> permissions;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100.0);
    std::shared_ptr<SystemReadinessProbe> probe;
    ReadinessStore store;

private:
    std::shared_ptr<SystemReadinessProbe> makeProbe()
    {
        SystemReadinessProbe::Parts probing { .permissions = permissions,
                                              .recognizer = recognizer,
                                              .session = std::make_shared<SignedOut>(),
                                              .serviceBaseURL = {},
                                              .network = network,
                                              .clock = clock };
        return std::make_shared<SystemReadinessProbe>(std::move(probing), QString(), QUrl());
    }
};

// A folder of the test's own for a copy of the installed model.
class SpeechModelFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(installedModel + u"/en-us.lm.bin"_s))
            FAIL() << "pocketsphinx-en-us is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(folder.isValid());
    }

    QTemporaryDir folder;
};

} // namespace

// Guide mode for the speech model polls the folder four times a second: every poll before the
// last file arrives reads "Not installed" and the card keeps waiting with the install command;
// the poll after it reads the model on, the card says "Got it." and, after its pause, the window
// returns and onboarding moves on.
TEST_F(SpeechModelFolder, TheGuideWaitsForEveryFileOfTheModel)
{
    const QString model = folder.filePath(u"model"_s);
    ASSERT_TRUE(QDir().mkpath(model));

    ModelReadiness parts(model, folder.filePath(u"data"_s));
    const std::shared_ptr<SphinxRecognizer> &recognizer = parts.recognizer;
    const std::shared_ptr<LinuxPermissions> &permissions = parts.permissions;
    const std::shared_ptr<ManualClock> &clock = parts.clock;
    ReadinessStore &store = parts.store;
    store.setStep(OnboardingStep::hearYou);
    store.showRequirements(&store, { R::microphone, R::speechRecognition, R::speechModel });
    store.windowDidAppear();
    Tests::processPendingEvents();

    // An empty folder is a package not installed: the row offers the command to copy.
    EXPECT_EQ(store.readiness()[R::speechModel], S::unavailable(LinuxReadiness::notInstalled));
    const RequirementPresentation row = RequirementCopy::rowPresentation(
        R::speechModel, store.readiness()[R::speechModel], permissions->words());
    EXPECT_EQ(row.pill, LinuxReadiness::notInstalled);
    EXPECT_EQ(row.action, RequirementAction::copyInstallCommand);

    store.enterGuideMode(R::speechModel);
    GuideCardView card(store, permissions->words());
    card.resize(360, 230);
    card.show();
    EXPECT_EQ(card.titleLabel()->text(), u"English (US) speech model"_s);
    EXPECT_EQ(card.commandLabel()->text(), u"sudo apt install pocketsphinx-en-us"_s);
    EXPECT_EQ(store.pollContext().hotRequirement, R::speechModel);

    const QStringList files = modelFiles();
    ASSERT_GE(files.size(), 9);
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        ASSERT_TRUE(copyInto(model, files[i]));
        // One hot poll.
        clock->advance(0.25);
        Tests::processPendingEvents();
        if (i + 1 < files.size()) {
            EXPECT_EQ(store.readiness()[R::speechModel],
                      S::unavailable(LinuxReadiness::notInstalled));
            EXPECT_FALSE(card.showsConfirmation());
            EXPECT_EQ(store.guideRequirement(), R::speechModel);
        }
    }
    EXPECT_EQ(store.readiness()[R::speechModel], S::granted());
    EXPECT_TRUE(card.showsConfirmation());
    EXPECT_TRUE(card.confirmationTimer()->isActive());
    EXPECT_EQ(card.confirmationTimer()->interval(), GuideCardView::confirmationMs);
    card.finishConfirmation();
    EXPECT_EQ(store.guideRequirement(), std::nullopt);
    EXPECT_NE(store.step(), OnboardingStep::hearYou);
    // The recogniser's own permission is its model: it reads on with it at its next poll.
    for (int tick = 0; tick < 4; ++tick) {
        clock->advance(0.25);
        Tests::processPendingEvents();
    }
    EXPECT_EQ(store.readiness()[R::speechRecognition], S::granted());

    // The model the folder now holds is one the recogniser starts on.
    EXPECT_EQ(recognizer->begin(u"en-US"_s), ActionResult::ok);
    recognizer->cancel();

    // A file taken away again: back to not installed at the next poll, never on.
    ASSERT_TRUE(QFile::remove(model + u"/en-us/means"_s));
    Tests::runTask(store.refresh({ R::speechModel }));
    EXPECT_EQ(store.readiness()[R::speechModel], S::unavailable(LinuxReadiness::notInstalled));
}

// With the window closed, a missing model blocks dictation and the pill waits on it. The
// recogniser watches where the package puts the model, so an install is seen when its files land,
// and a removal when one goes, with the clock standing still: nothing asks on a timer.
TEST_F(SpeechModelFolder, AnInstallWhileDictationIsBlockedIsSeenWithoutAPoll)
{
    // Not there at all yet, as before the package: the install makes its folders.
    const QString model = folder.filePath(u"share/pocketsphinx/model/en-us"_s);

    ModelReadiness parts(model, folder.filePath(u"data"_s));
    const std::shared_ptr<ManualClock> &clock = parts.clock;
    const std::shared_ptr<SystemReadinessProbe> &probe = parts.probe;
    ReadinessStore &store = parts.store;
    store.setPollsWhileBlocked(true);
    Tests::runTask(store.refreshAll());
    // On this desktop the recogniser's permission is its model: both block, both are followed.
    const auto blocking = store.readiness().blocking();
    for (const Requirement requirement : { R::speechModel, R::speechRecognition }) {
        SCOPED_TRACE(requirementName(requirement).toStdString());
        ASSERT_NE(std::find(blocking.begin(), blocking.end(), requirement), blocking.end());
        EXPECT_TRUE(probe->announcesChanges(requirement));
        EXPECT_FALSE(store.pollContext().visibleRequirements.count(requirement))
            << "polled while the window is closed";
    }

    for (const QString &file : modelFiles())
        ASSERT_TRUE(copyInto(model, file)) << file.toStdString();
    EXPECT_TRUE(Tests::processEventsUntil([&] {
        return store.readiness()[R::speechModel] == S::granted()
            && store.readiness()[R::speechRecognition] == S::granted();
    })) << "the install was not seen";

    ASSERT_TRUE(QFile::remove(model + u"/en-us/means"_s));
    EXPECT_TRUE(Tests::processEventsUntil([&] {
        return store.readiness()[R::speechModel] == S::unavailable(LinuxReadiness::notInstalled);
    })) << "the removal was not seen";
    EXPECT_DOUBLE_EQ(clock->uptime(), 100.0);
}
