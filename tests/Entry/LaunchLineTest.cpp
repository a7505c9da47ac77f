// The first diagnostics line of a run names the speech-to-text and polish back ends the
// environment chose and whether each key is there and used.

#include "WiringFixture.h"

#include "Onboarding/OnboardingProgress.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class LaunchLine : public WiringFixture { };

} // namespace

TEST_F(LaunchLine, NamesTheBackEndsAndTheirKeys)
{
    struct Case {
        const char *name;
        QHash<QString, QString> variables;
        QString line;
    };
    const Case cases[] = {
        { "defaults",
          {},
          u"launch · STT quillora · polish quillora · AssemblyAI key absent (unused) · Anthropic "
          u"key absent (unused) · Quillora http://127.0.0.1:9"_s },
        { "AssemblyAI without its key, an unused Anthropic key",
          { { u"QUILLORA_STT"_s, u"assemblyAI"_s }, { u"ANTHROPIC_API_KEY"_s, u"k"_s } },
          u"launch · STT assemblyAI · polish quillora · AssemblyAI key MISSING · Anthropic key "
          u"present (unused) · Quillora http://127.0.0.1:9"_s },
        { "on-device, polishing off",
          { { u"QUILLORA_STT"_s, u"onDevice"_s },
            { u"QUILLORA_POLISH"_s, u"none"_s },
            { u"ASSEMBLYAI_API_KEY"_s, u"k"_s } },
          u"launch · STT onDevice · polish none (raw insert only) · AssemblyAI key present "
          u"(unused) · Anthropic key absent (unused)"_s },
        { "on-device by its earlier name",
          { { u"QUILLORA_STT"_s, u"appleOnDevice"_s } },
          u"launch · STT onDevice · polish quillora · AssemblyAI key absent (unused) · Anthropic "
          u"key absent (unused) · Quillora http://127.0.0.1:9"_s },
        { "Anthropic with its key",
          { { u"QUILLORA_POLISH"_s, u"anthropic"_s }, { u"ANTHROPIC_API_KEY"_s, u"k"_s } },
          u"launch · STT quillora · polish anthropic · AssemblyAI key absent (unused) · Anthropic "
          u"key present"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.filePath(u"diag.log"_s));
        QHash<QString, QString> variables = c.variables;
        variables.insert(u"QUILLORA_DIAG"_s, u"1"_s);
        environment = Environment(variables);
        build();
        EXPECT_EQ(diagLines(u"launch · "_s).value(0), c.line);
        context.reset();
    }
}

// After onboarding, every start writes what the desktop allows; before it, nothing.
TEST_F(LaunchLine, ThePermissionsLineFollowsCompletedOnboarding)
{
    fake.permissions->setMicrophone(PermissionState::denied);
    fake.permissions->setSpeechRecognition(PermissionState::authorized);
    fake.permissions->setAccessibilityTrusted(false);
    fake.permissions->setInputMonitoringAllowed(true);
    environment = Environment({ { u"QUILLORA_DIAG"_s, u"1"_s } });
    build();
    EXPECT_TRUE(diagLines(u"permissions · "_s).isEmpty());
    context.reset();

    OnboardingProgress progress;
    progress.hasCompletedOnboarding = true;
    ASSERT_TRUE(OnboardingProgressFile(folder.path()).save(progress));
    QFile::remove(folder.filePath(u"diag.log"_s));
    build();
    EXPECT_EQ(diagLines(u"permissions · "_s),
              QStringList { u"permissions · mic DENIED · speech authorized · accessibility NO (no "
                            u"text will be inserted) · input-monitoring yes"_s });
    // What the process may do comes first; the launch line follows it.
    const QStringList both = diagLines(QString());
    const auto first = [&both](const QString &marker) {
        for (qsizetype i = 0; i < both.size(); ++i) {
            if (both[i].contains(marker))
                return i;
        }
        return qsizetype(-1);
    };
    ASSERT_GE(first(u"permissions · "_s), 0);
    EXPECT_LT(first(u"permissions · "_s), first(u"launch · "_s)) << both.join(u'\n').toStdString();
}

// A computer without a host name is still named to the service: the session and the sign-in
// link carry a plain description, never an empty name.
TEST_F(LaunchLine, AComputerWithoutAHostNameIsStillNamed)
{
    build([](AppContext::Options &options) { options.deviceName = QString(); });
    EXPECT_EQ(context->parts().session.deviceName(), u"Linux computer"_s);
    context.reset();
    build([](AppContext::Options &options) { options.deviceName = u"atelier"_s; });
    EXPECT_EQ(context->parts().session.deviceName(), u"atelier"_s);
}

// "none" is what the launch line says it is: the dictation is inserted as heard, with no
// polisher asked; every other choice polishes.
TEST_F(LaunchLine, PolishNoneMeansNoPolisher)
{
    const struct {
        QString value;
        bool polishes;
    } cases[] = { { u"none"_s, false }, { u"quillora"_s, true }, { u"ollama"_s, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        environment = Environment({ { u"QUILLORA_POLISH"_s, c.value } });
        build([](AppContext::Options &options) { options.polishWithService = true; });
        EXPECT_EQ(context->parts().dictation.polishes(), c.polishes);
        context.reset();
        processPendingEvents();
    }
}
