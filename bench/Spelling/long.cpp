// A note of one long paragraph (a pasted log) at 1 MiB and 5 MiB, opened on the spell-checked
// page to its first frame with the words in view checked, beside the same page without checking
// in the same run, and beside the same bytes cut into paragraphs of 80 characters (unchecked). The
// checker is this machine's (Enchant with the Hunspell en-US dictionary), as the application uses
// it. Each open is one stretch of the interface thread: its time is the longest the window is held.
// A key typed in the middle and at the end of the paragraph is timed beside the same key in the
// same bytes as paragraphs of 80 characters.
// Run on the offscreen platform (QT_QPA_PLATFORM=offscreen).

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageLayout.h"
#include "app/Notebook/PageSpelling.h"
#include "Editor/MarkdownReader.h"
#include "linux/Spelling/EnchantSpellChecker.h"
#include "Spelling/Speller.h"
#include "support/RatioProgram.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QThread>
#include <QtGui/QTextCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::string_literals;
using namespace Quillora;

namespace {

// A log pasted as one paragraph of `size` characters or a little more, a misspelled word in each
// line of it.
const QString &pastedLog(qsizetype size)
{
    static QHash<qsizetype, QString> made;
    if (!made.contains(size)) {
        QString log;
        log.reserve(size + 200);
        for (int i = 0; log.size() < size; ++i)
            log += u"ERROR worker "_s + QString::number(i)
                + u" the request from 10.0.0.7 was recieved and answered in time "_s;
        made.insert(size, log.trimmed() + u'\n');
    }
    return made[size];
}

// The same log cut into paragraphs of 80 characters.
const QString &splitLog(qsizetype size)
{
    static QHash<qsizetype, QString> made;
    if (!made.contains(size)) {
        const QString log = pastedLog(size).trimmed();
        QString split;
        split.reserve(log.size() + log.size() / 40 + 2);
        for (qsizetype at = 0; at < log.size(); at += 80)
            split += QStringView(log).mid(at, 80).trimmed() + u"\n\n"_s;
        made.insert(size, split);
    }
    return made[size];
}

EnchantSpellChecker &checker()
{
    static EnchantSpellChecker enchant;
    return enchant;
}

// The page on screen at the size every run uses, painted once.
void showPage(NoteBodyTextView &view)
{
    view.resize(900, 700);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        std::fprintf(stderr, "the window was never exposed: nothing is painted\n");
}

void open(benchmark::State &state, bool checked, bool split = false)
{
    const QString &log = split ? splitLog(state.range(0)) : pastedLog(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<NoteBodyTextView>();
        PageEditor editor { view.get() };
        std::unique_ptr<Speller> speller;
        PageSpelling *spelling = nullptr;
        if (checked) {
            speller = std::make_unique<Speller>(checker(), QString());
            speller->setLanguages({ u"en-US"_s });
            if (speller->checkedLanguages().isEmpty())
                std::fprintf(stderr, "no en-US dictionary: the page is not checked\n");
            spelling = new PageSpelling(*view, *speller);
        }
        showPage(*view);
        state.ResumeTiming();
        editor.open(log);
        view->viewport()->repaint();
        if (spelling)
            spelling->checkNow();
        view->viewport()->repaint();
        state.PauseTiming();
        if (spelling && view->spellingMarks().isEmpty() && !speller->checkedLanguages().isEmpty())
            state.SkipWithError("no misspelled word in view was underlined");
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// The window's thread's share of the same open when the page is made on a worker, as the notes
// room makes a note of megabytes: the made page shown and painted.
void shown(benchmark::State &state)
{
    const QString &log = pastedLog(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<NoteBodyTextView>();
        PageEditor editor { view.get() };
        showPage(*view);
        const NoteBodyTextView::MadePage made
            = NoteBodyTextView::makePage(MarkdownReader::read(log), view->pageMaking());
        state.ResumeTiming();
        editor.open(made);
        view->viewport()->repaint();
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// Ten characters typed one by one in the middle or at the end of the paragraph (or of the split
// page) of a focused page, each until it is painted and the events it posted are handled: the
// time the window is held for the key. The longest key is reported as "longest" (ms), and the
// paragraphs laid out again per key, at once or in the idle slices after it, as "laid". What a
// key leaves for later runs between keys, untimed: the lines it moved further down, laid out in
// idle slices, and after the tenth key the page's push of its text to its owner. Each of those is
// a stretch of the window's thread of its own; the longest stretch of all, keys included, is
// reported as "held" (ms).
constexpr int keysPerIteration = 10;

void typing(benchmark::State &state, bool split, bool atEnd)
{
    const QString &log = split ? splitLog(state.range(0)) : pastedLog(state.range(0));
    auto view = std::make_unique<NoteBodyTextView>();
    PageEditor editor { view.get() };
    showPage(*view);
    editor.open(log);
    view->activateWindow();
    view->setFocus();
    QTextCursor caret(view->document());
    if (atEnd)
        caret.movePosition(QTextCursor::End);
    else
        caret.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(caret);
    view->ensureCursorVisible();
    view->viewport()->repaint();
    // The page laid out to its end first: the keys are timed, not the opening's idle layout.
    auto *layout = qobject_cast<PageLayout *>(view->document()->documentLayout());
    if (layout)
        layout->finishLayout();
    QApplication::processEvents();
    const qsizetype laid = layout ? layout->blocksLaidOut() : 0;
    qsizetype pushes = 0;
    QObject::connect(&editor, &PageEditor::pushed, [&pushes] { ++pushes; });
    double longest = 0;
    double held = 0;
    QElapsedTimer clock;
    // Handles the events due until `done`, each round of them timed as one stretch.
    const auto drain = [&](const auto &done) {
        QElapsedTimer stretch;
        while (!done()) {
            stretch.start();
            QCoreApplication::processEvents();
            held = std::max(held, double(stretch.nsecsElapsed()) / 1e6);
            if (!done())
                QThread::usleep(200);
        }
    };
    for (auto _ : state) {
        for (int key = 0; key < keysPerIteration; ++key) {
            clock.start();
            QTest::keyClick(view.get(), Qt::Key_A);
            view->viewport()->repaint();
            QCoreApplication::sendPostedEvents();
            longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
            state.PauseTiming();
            drain([&] { return !layout || layout->isLaidOut(); });
            if (key + 1 == keysPerIteration) {
                const qsizetype before = pushes;
                drain([&] { return pushes > before; });
            }
            state.ResumeTiming();
        }
    }
    held = std::max(held, longest);
    state.counters["longest"] = longest;
    state.counters["held"] = held;
    // The paragraphs laid out again per key (the pieces of a long one a key reflows included).
    if (layout)
        state.counters["laid"] = benchmark::Counter(
            double(layout->blocksLaidOut() - laid) / double(state.iterations() * keysPerIteration));
}

void longTyping(benchmark::State &state)
{
    typing(state, false, false);
}
void splitTyping(benchmark::State &state)
{
    typing(state, true, false);
}
void longTypingAtEnd(benchmark::State &state)
{
    typing(state, false, true);
}
void splitTypingAtEnd(benchmark::State &state)
{
    typing(state, true, true);
}

void checkedOpen(benchmark::State &state)
{
    open(state, true);
}
void uncheckedOpen(benchmark::State &state)
{
    open(state, false);
}
void splitOpen(benchmark::State &state)
{
    open(state, false, true);
}

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    std::vector<Bench::Case> cases { { "CheckedLongParagraphOpen", checkedOpen },
                                     { "UncheckedLongParagraphOpen", uncheckedOpen },
                                     { "UncheckedSplitParagraphsOpen", splitOpen },
                                     { "UncheckedLongParagraphShown", shown },
                                     { "TypingInTheLongParagraph", longTyping },
                                     { "TypingInTheSplitParagraphs", splitTyping },
                                     { "TypingAtTheEndOfTheLongParagraph", longTypingAtEnd },
                                     { "TypingAtTheEndOfTheSplitParagraphs", splitTypingAtEnd } };
    const auto sizes = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);
    };
    const auto summary = [](const Bench::RatioReporter &reporter) {
        // Each run is reported with its fixed number of iterations in its name.
        const auto line
            = [&](const char *size, const std::string &run, const std::string &reference,
                  const char *runName, const char *referenceName) {
                  const std::string runs = "/iterations:3";
                  const auto ratio
                      = reporter.against(run + '/' + size + runs, reference + '/' + size + runs);
                  if (ratio)
                      std::printf("  %8s  %s %9.1f ms  %s %9.1f ms  %6.2fx\n", size, runName,
                                  ratio->run, referenceName, ratio->reference, ratio->factor());
              };
        constexpr std::array lengths { "1048576", "5242880" };
        std::printf(
            "\nOpening one long paragraph spell checked against the same page unchecked:\n");
        for (const char *size : lengths)
            line(size, "CheckedLongParagraphOpen", "UncheckedLongParagraphOpen", "checked",
                 "unchecked");
        std::printf("\nThe window's thread's share when the page is made on a worker:\n");
        for (const char *size : lengths)
            line(size, "UncheckedLongParagraphShown", "UncheckedLongParagraphOpen", "shown",
                 "opened here");
        std::printf("\nThe one paragraph against the same bytes in paragraphs of 80 characters:\n");
        for (const char *size : lengths) {
            line(size, "UncheckedLongParagraphOpen", "UncheckedSplitParagraphsOpen",
                 "one paragraph", "split");
            line(size, "TypingInTheLongParagraph", "TypingInTheSplitParagraphs",
                 "a key typed in its middle", "split");
            line(size, "TypingAtTheEndOfTheLongParagraph", "TypingAtTheEndOfTheSplitParagraphs",
                 "a key typed at its end", "split");
        }
        std::printf("\nThe longest stretch of the window's thread for a key, its idle layout and "
                    "its push (ms):\n");
        for (const char *size : lengths) {
            for (const char *run :
                 { "TypingInTheLongParagraph", "TypingInTheSplitParagraphs",
                   "TypingAtTheEndOfTheLongParagraph", "TypingAtTheEndOfTheSplitParagraphs" }) {
                const std::string name = std::string(run) + '/' + size + "/iterations:3";
                const auto held = reporter.counter(name, "held");
                const auto key = reporter.counter(name, "longest");
                if (held && key)
                    std::printf("  %8s  %-36s key %7.1f  held %7.1f\n", size, run, *key, *held);
            }
        }
    };
    return Bench::ratioProgram(Bench::Program::Application::widgets, std::move(cases), sizes,
                               summary);
}
