// With diagnostics off, a dictation says nothing on the terminal the application was started
// from: its latency marks are for a trace, and only while diagnostics are on.

#include "WiringFixture.h"

#include "Hotkeys/KeyPath.h"

#include <algorithm>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

QStringList *g_heard = nullptr;

void listen(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_heard)
        g_heard->append(message);
}

class QuietTerminal : public WiringFixture {
protected:
    void SetUp() override
    {
        WiringFixture::SetUp();
        g_heard = &heard;
        previous = qInstallMessageHandler(listen);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        g_heard = nullptr;
        WiringFixture::TearDown();
    }

    QStringList heard;
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST_F(QuietTerminal, ADictationLeavesNoMarksWithoutDiagnostics)
{
    const struct {
        const char *name;
        bool diagnostics;
    } cases[] = { { "diagnostics off", false }, { "diagnostics on", true } };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        context.reset();
        heard.clear();
        environment
            = row.diagnostics ? Environment({ { u"QUILLORA_DIAG"_s, u"1"_s } }) : Environment();
        build();
        // The key path's release and the delivery both mark the dictation.
        Q_EMIT context->parts().keyPath.triggered(DictationTrigger::beginDictation);
        settle();
        fake.audioInput->feed(QByteArray(640, '\0'), 0.1F, 1.0);
        settle();
        Q_EMIT context->parts().keyPath.triggered(DictationTrigger::endDictation);
        advance(1.0);
        ASSERT_EQ(typed(), phrase);
        fake.focusedElement->setText(QString(), 0);
        const bool marked = std::any_of(heard.cbegin(), heard.cend(), [](const QString &line) {
            return line.startsWith(u"signpost "_s);
        });
        EXPECT_EQ(marked, row.diagnostics) << heard.join(u'\n').toStdString();
    }
}
