// The Linux backends on a private virtual desktop: a key posted through XTest until the key tap
// reports it (goal: median within 2 ms), and text inserted through the accessibility bus at the
// caret of the target application's line edit and of a real GTK editor (Mousepad), 20 and 2,000
// characters, from the call until the editor reports the text in place (goal: within 30 ms).
// Each is the whole round trip a dictation pays, finding the focused field included. Beside each
// insertion runs a plain client doing the same insertion into an element it found beforehand:
// the difference is what finding the focused field costs.

#include "DesktopSession.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/Keys/X11KeyTap.h"
#include "linux/Workspace/X11Workspace.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <atspi/atspi.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <atomic>
#include <cstdio>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr KeyCode letterA = 0;

// The plain client's own search for the focused element, once, outside the measured work.
AtspiAccessible *findFocused(AtspiAccessible *node, int depth)
{
    if (depth > 40)
        return nullptr;
    AtspiStateSet *states = atspi_accessible_get_state_set(node);
    const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    if (states)
        g_object_unref(states);
    if (focused)
        return static_cast<AtspiAccessible *>(g_object_ref(node));
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count && i < 500; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child)
            continue;
        AtspiAccessible *found = findFocused(child, depth + 1);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

// The focused element of the application whose toolkit name starts with `toolkit`.
AtspiAccessible *focusedIn(const char *toolkit)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    AtspiAccessible *result = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint a = 0; a < apps && !result; ++a) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, a, nullptr);
        if (!app)
            continue;
        atspi_accessible_clear_cache(app);
        gchar *name = atspi_accessible_get_toolkit_name(app, nullptr);
        if (name && g_ascii_strncasecmp(name, toolkit, qstrlen(toolkit)) == 0)
            result = findFocused(app, 0);
        g_free(name);
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return result;
}

struct Desktop {
    Tests::DesktopSession session;
    QString whyNot;
    QProcess *target = nullptr;
    std::shared_ptr<X11Workspace> workspace;
    std::unique_ptr<AtspiFocusedElement> element;

    Desktop()
    {
        for (const QString &why : { session.startDisplay(), session.startAccessibilityBus() }) {
            if (!why.isEmpty()) {
                whyNot = why;
                return;
            }
        }
        const QString program = QStringLiteral(QUILLORA_TEST_TARGET);
        if (!QFile::exists(program)) {
            whyNot = u"the target application was not built"_s;
            return;
        }
        QProcessEnvironment xcb;
        xcb.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        target = session.spawn(program, {}, xcb);
        if (!target) {
            whyNot = u"the target application did not start"_s;
            return;
        }
        target->setProcessChannelMode(QProcess::SeparateChannels);
        workspace = std::make_shared<X11Workspace>(session.display());
        element = std::make_unique<AtspiFocusedElement>(workspace);
    }

    // A real GTK editor in the same session, with its text view focused; empty when it runs.
    QString startMousepad()
    {
        if (mousepadStarted)
            return mousepadWhyNot;
        mousepadStarted = true;
        if (!whyNot.isEmpty())
            return mousepadWhyNot = whyNot;
        // A window manager, so that the editor's window becomes the active one.
        if (!session.spawn(u"openbox"_s, { u"--sm-disable"_s }))
            return mousepadWhyNot = u"openbox did not start"_s;
        QThread::msleep(300);
        if (!session.spawn(u"mousepad"_s, { u"--disable-server"_s }))
            return mousepadWhyNot = u"mousepad did not start"_s;
        return focusMousepad() ? QString()
                               : (mousepadWhyNot = u"mousepad's text never took the focus"_s);
    }

    bool focusMousepad()
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            session.run(u"xdotool"_s,
                        { u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"mousepad"_s,
                          u"windowactivate"_s, u"--sync"_s },
                        3000);
            QCoreApplication::processEvents();
            if (AtspiAccessible *focused = focusedIn("gtk")) {
                g_object_unref(focused);
                if (element->secureAnswer() == FocusedElement::Secure::ordinary)
                    return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    bool mousepadStarted = false;
    QString mousepadWhyNot;

    QString ask(const QString &command)
    {
        target->write(command.toUtf8() + '\n');
        target->waitForBytesWritten(2000);
        QDeadlineTimer deadline(5000);
        while (!target->canReadLine() && !deadline.hasExpired())
            target->waitForReadyRead(100);
        return QString::fromUtf8(target->readLine()).trimmed();
    }

    // Focus reaches the accessibility tree a moment after the widget takes it.
    bool focus(const QString &field)
    {
        if (ask(u"focus "_s + field) != u"ok"_s)
            return false;
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (element->secureAnswer() == FocusedElement::Secure::ordinary)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

Desktop &desktop()
{
    static Desktop instance;
    return instance;
}

void BM_KeyObserved(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!d.whyNot.isEmpty()) {
        state.SkipWithError(d.whyNot.toStdString().c_str());
        return;
    }
    X11KeyTap tap(d.session.display());
    std::atomic<int> downs = 0;
    tap.setHandler([&](const RawKeyEvent &event) {
        if (event.keycode == letterA && event.phase == RawKeyEvent::Phase::down)
            ++downs;
        return false;
    });
    if (tap.start() != ActionResult::ok) {
        state.SkipWithError("the key tap did not start");
        return;
    }
    X11KeystrokePoster poster(d.session.display());
    for (auto _ : state) {
        const int before = downs;
        poster.press(letterA, true);
        QDeadlineTimer deadline(2000);
        while (downs == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        poster.press(letterA, false);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
        if (downs == before) {
            state.SkipWithError("a posted key was never observed");
            break;
        }
    }
    tap.stop();
}

// Which editor a benchmark types into: the test target's Qt line edit, or Mousepad's GTK view.
enum Editor { qtTarget = 0, mousepad = 1 };

// Gives the editor of `state.range(1)` the focus; false (and the benchmark skipped) when it
// cannot run here.
bool focusEditor(benchmark::State &state, Desktop &d)
{
    if (!d.whyNot.isEmpty()) {
        state.SkipWithError(d.whyNot.toStdString().c_str());
        return false;
    }
    if (state.range(1) == mousepad) {
        if (const QString why = d.startMousepad(); !why.isEmpty()) {
            state.SkipWithError(why.toStdString().c_str());
            return false;
        }
        if (!d.focusMousepad()) {
            state.SkipWithError("mousepad's text did not take the focus");
            return false;
        }
        return true;
    }
    if (d.ask(u"set line 0 "_s) != u"ok"_s || !d.focus(u"line"_s)) {
        state.SkipWithError("the target's line edit did not take the focus");
        return false;
    }
    return true;
}

// Empties the editor between insertions, outside the measured time, so every insertion meets the
// same editor.
void emptyEditor(benchmark::State &state, Desktop &d)
{
    state.PauseTiming();
    if (state.range(1) == mousepad) {
        if (AtspiAccessible *focused = focusedIn("gtk")) {
            if (AtspiEditableText *editable = atspi_accessible_get_editable_text_iface(focused)) {
                atspi_editable_text_set_text_contents(editable, "", nullptr);
                g_object_unref(editable);
            }
            g_object_unref(focused);
        }
    } else {
        d.ask(u"set line 0 "_s);
    }
    state.ResumeTiming();
}

void BM_AccessibilityInsert(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!focusEditor(state, d))
        return;
    const QString text(qsizetype(state.range(0)), u'x');
    for (auto _ : state) {
        emptyEditor(state, d);
        // ok only once the editor reports the text where it went.
        if (d.element->insertAtCaret(text) != ActionResult::ok) {
            state.SkipWithError("the insertion was refused");
            break;
        }
    }
}

// The reference: the same insertion by a client that already holds the focused element, asks
// where the caret is, inserts there and reads the caret back.
void BM_PlainClientInsert(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!focusEditor(state, d))
        return;
    AtspiAccessible *focused = focusedIn(state.range(1) == mousepad ? "gtk" : "qt");
    AtspiText *textIface = focused ? atspi_accessible_get_text_iface(focused) : nullptr;
    AtspiEditableText *editable
        = focused ? atspi_accessible_get_editable_text_iface(focused) : nullptr;
    if (!textIface || !editable) {
        state.SkipWithError("no editable focused element");
    } else {
        const QByteArray text(qsizetype(state.range(0)), 'x');
        for (auto _ : state) {
            emptyEditor(state, d);
            const gint caret = atspi_text_get_caret_offset(textIface, nullptr);
            atspi_editable_text_insert_text(editable, caret, text.constData(), gint(text.size()),
                                            nullptr);
            const gint after = atspi_text_get_caret_offset(textIface, nullptr);
            benchmark::DoNotOptimize(after);
        }
    }
    for (GObject *object : { G_OBJECT(textIface), G_OBJECT(editable), G_OBJECT(focused) }) {
        if (object)
            g_object_unref(object);
    }
}

// How the first search finds the focused field.
enum Search { walk = 0, ownerFirst = 1 };

// The first dictation after the start, into a window focused before: a new element has seen no
// focus event and searches for the focused field. Asking the application of the active window
// first, beside the walk through every application in the bus's order (the reference).
void BM_FirstSearch(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!focusEditor(state, d))
        return;
    const std::shared_ptr<ActiveWindowOwner> owner = state.range(0) == ownerFirst
        ? std::shared_ptr<ActiveWindowOwner>(d.workspace)
        : std::make_shared<UnknownActiveWindowOwner>();
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<AtspiFocusedElement>(owner);
        state.ResumeTiming();
        if (fresh->secureAnswer() != FocusedElement::Secure::ordinary) {
            state.SkipWithError("the focused field was not found");
            break;
        }
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_KeyObserved)
    ->Iterations(200)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccessibilityInsert)
    ->ArgsProduct({ { 20, 2000 }, { qtTarget, mousepad } })
    ->ArgNames({ "characters", "mousepad" })
    ->Iterations(30)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSearch)
    ->ArgsProduct({ { walk, ownerFirst }, { qtTarget, mousepad } })
    ->ArgNames({ "ownerFirst", "mousepad" })
    ->Iterations(30)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainClientInsert)
    ->ArgsProduct({ { 20, 2000 }, { qtTarget, mousepad } })
    ->ArgNames({ "characters", "mousepad" })
    ->Iterations(30)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::events,
        .setUp =
            [] {
                if (!desktop().whyNot.isEmpty())
                    std::fprintf(stderr, "no virtual desktop: %s\n", qPrintable(desktop().whyNot));
            },
    };
}
