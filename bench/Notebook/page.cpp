// The note page at 100 KB and 1 MB: opening to the first paint (with the caret at the top, and at
// the end as the pill's notebook end opens a note), a keystroke to the painted character,
// Return, a live dictation preview, the 0.4 s Markdown push and a type-size step change, each
// beside a stock QTextEdit doing the same work on the same text in the same run. Opening is also
// set beside a stock QTextEdit reading the same Markdown itself (its own parser and layout), and
// the reading of the Markdown alone beside Qt's own reading into a document nobody lays out.
// What a page does after its first frame (laying out the rest in idle slices, letting the last
// note's document go) runs between the iterations, outside the measurement.
// A key typed at the end of the note is timed with spell checking on, as the application has it
// (this machine's Enchant with the Hunspell en-US dictionary), the paragraphs in view checked
// again before the frame.
// The notes room opens a long note its own way (its head first, the whole page made on a worker
// and put in place after); that way is timed too, beside the stock open.
// Run on the offscreen platform (QT_QPA_PLATFORM=offscreen).

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteCapturePage.h"
#include "app/Notebook/NoteEditorView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageSpelling.h"
#include "Editor/MarkdownHead.h"
#include "Editor/MarkdownReader.h"
#include "linux/Spelling/EnchantSpellChecker.h"
#include "Spelling/Speller.h"
#include "Notebook/NotebookModel.h"
#include "Notes/NoteDiskFileSystem.h"
#include "support/RatioProgram.h"
#include "support/VariedNote.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::string_literals;
using namespace Quillora;

namespace {

const QString &text(qsizetype size)
{
    static std::map<qsizetype, QString> notes;
    auto it = notes.find(size);
    if (it == notes.end())
        it = notes.emplace(size, Bench::variedNote(size)).first;
    return it->second;
}

void paint(QWidget *viewport)
{
    viewport->repaint();
}

// A window the platform has not exposed yet paints nothing: a repaint before that would time an
// open without its frame.
void exposed(QWidget &widget)
{
    if (!QTest::qWaitForWindowExposed(&widget))
        std::fprintf(stderr, "the window was never exposed: nothing is painted\n");
}

struct Page {
    NoteBodyTextView view;
    PageEditor editor { &view };
    Page()
    {
        view.resize(900, 700);
        view.show();
        exposed(view);
    }
};

// A page whose words are checked as the application checks them.
struct CheckedPage : Page {
    EnchantSpellChecker enchant;
    Speller speller { enchant, QString() };
    PageSpelling *spelling = nullptr;
    CheckedPage()
    {
        speller.setLanguages({ u"en-US"_s });
        if (speller.checkedLanguages().isEmpty())
            std::fprintf(stderr, "no en-US dictionary: the page is not checked\n");
        spelling = new PageSpelling(view, speller);
    }
};

struct Stock {
    QTextEdit edit;
    Stock()
    {
        edit.resize(900, 700);
        edit.show();
        exposed(edit);
    }
};

// Lets a page finish laying out its note in idle slices, as it does while the user reads it; a
// layout without slices has nothing to finish.
void laidOut(QTextEdit &edit)
{
    QAbstractTextDocumentLayout *layout = edit.document()->documentLayout();
    for (int round = 0; round < 1'000'000; ++round) {
        const QVariant done = layout->property("laidOut");
        if (!done.isValid() || done.toBool())
            return;
        QCoreApplication::processEvents();
    }
}

void caretInMiddle(QTextEdit &edit)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(edit.document()->characterCount() / 2);
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    QApplication::processEvents();
}

// The work a page leaves for after its first frame: the documents it let go of.
void afterFrame(benchmark::State &state)
{
    state.PauseTiming();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
}

void pageOpen(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        page.editor.open(text(state.range(0)));
        paint(page.view.viewport());
        afterFrame(state);
    }
}

// The notes room's own way in, as the window's thread does it: the note's head read and painted
// at once, then the whole page, made away from the window (untimed here, as on the room's
// worker), put in its place and painted.
void pageRoomOpen(benchmark::State &state)
{
    Page page;
    const QString &markdown = text(state.range(0));
    const qsizetype cut = MarkdownHead::length(markdown, NoteEditorView::headCharacters);
    for (auto _ : state) {
        page.editor.open(NoteBodyTextView::makePage(MarkdownReader::read(markdown.left(cut)),
                                                    page.view.pageMaking()));
        paint(page.view.viewport());
        state.PauseTiming();
        const NoteBodyTextView::MadePage made
            = NoteBodyTextView::makePage(MarkdownReader::read(markdown), page.view.pageMaking());
        state.ResumeTiming();
        page.editor.open(made);
        paint(page.view.viewport());
        afterFrame(state);
    }
}

void stockOpen(benchmark::State &state)
{
    Stock stock;
    for (auto _ : state) {
        stock.edit.setPlainText(text(state.range(0)));
        paint(stock.edit.viewport());
    }
}

// Qt's own Markdown reading into its own layout, to the first paint.
void stockMarkdownOpen(benchmark::State &state)
{
    Stock stock;
    for (auto _ : state) {
        stock.edit.setMarkdown(text(state.range(0)));
        paint(stock.edit.viewport());
    }
}

// The note's Markdown read into its document, nothing drawn.
void pageParse(benchmark::State &state)
{
    const QString &markdown = text(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownReader::read(markdown));
}

// Qt's own Markdown reading into a document of its own, which no view lays out.
void stockParse(benchmark::State &state)
{
    const QString &markdown = text(state.range(0));
    for (auto _ : state) {
        QTextDocument document;
        document.setMarkdown(markdown);
        benchmark::DoNotOptimize(document.blockCount());
    }
}

void caretAtEnd(QTextEdit &edit)
{
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
}

void pageOpenAtEnd(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        page.editor.open(text(state.range(0)));
        caretAtEnd(page.view);
        paint(page.view.viewport());
        afterFrame(state);
    }
}

void stockOpenAtEnd(benchmark::State &state)
{
    Stock stock;
    for (auto _ : state) {
        stock.edit.setPlainText(text(state.range(0)));
        caretAtEnd(stock.edit);
        paint(stock.edit.viewport());
    }
}

void pageKeystroke(benchmark::State &state)
{
    Page page;
    page.editor.open(text(state.range(0)));
    laidOut(page.view);
    caretInMiddle(page.view);
    for (auto _ : state) {
        QTest::keyClick(&page.view, Qt::Key_A);
        paint(page.view.viewport());
    }
}

void stockKeystroke(benchmark::State &state)
{
    Stock stock;
    stock.edit.setPlainText(text(state.range(0)));
    caretInMiddle(stock.edit);
    for (auto _ : state) {
        QTest::keyClick(&stock.edit, Qt::Key_A);
        paint(stock.edit.viewport());
    }
}

// Words of five letters and a space, as typing goes: the word at the caret is checked anew at
// every key.
constexpr Qt::Key typing[]
    = { Qt::Key_W, Qt::Key_O, Qt::Key_R, Qt::Key_L, Qt::Key_D, Qt::Key_Space };

void pageKeystrokeAtEnd(benchmark::State &state)
{
    CheckedPage page;
    page.editor.open(text(state.range(0)));
    laidOut(page.view);
    caretAtEnd(page.view);
    QApplication::processEvents();
    std::size_t typed = 0;
    for (auto _ : state) {
        QTest::keyClick(&page.view, typing[typed++ % std::size(typing)]);
        page.spelling->checkNow();
        paint(page.view.viewport());
    }
}

void stockKeystrokeAtEnd(benchmark::State &state)
{
    Stock stock;
    stock.edit.setPlainText(text(state.range(0)));
    caretAtEnd(stock.edit);
    QApplication::processEvents();
    std::size_t typed = 0;
    for (auto _ : state) {
        QTest::keyClick(&stock.edit, typing[typed++ % std::size(typing)]);
        paint(stock.edit.viewport());
    }
}

void pageReturn(benchmark::State &state)
{
    Page page;
    page.editor.open(text(state.range(0)));
    laidOut(page.view);
    caretInMiddle(page.view);
    for (auto _ : state) {
        QTest::keyClick(&page.view, Qt::Key_Return);
        paint(page.view.viewport());
    }
}

void stockReturn(benchmark::State &state)
{
    Stock stock;
    stock.edit.setPlainText(text(state.range(0)));
    caretInMiddle(stock.edit);
    for (auto _ : state) {
        QTest::keyClick(&stock.edit, Qt::Key_Return);
        paint(stock.edit.viewport());
    }
}

void pagePreview(benchmark::State &state)
{
    Page page;
    page.editor.open(text(state.range(0)));
    laidOut(page.view);
    caretInMiddle(page.view);
    page.editor.beginCapture();
    const int at = page.view.textCursor().position();
    int owned = 0;
    int i = 0;
    for (auto _ : state) {
        const QString words = u" dictated words so far "_s + QString::number(i++);
        page.view.replaceText(at, at + owned, words, EditOrigin::capture);
        owned = int(words.size());
        paint(page.view.viewport());
    }
    page.editor.cancelCapture();
}

// The whole page side of a live preview: the capture's span bookkeeping, the page's replacement
// of the span and the dimmed raw tail.
void pageCapturePreview(benchmark::State &state)
{
    Page page;
    page.editor.open(text(state.range(0)));
    laidOut(page.view);
    caretInMiddle(page.view);
    // The model the page pushes to: nothing is loaded into it and nothing written.
    QTemporaryDir folder;
    NotebookEnvironment environment;
    environment.root = folder.path();
    environment.fileSystem = std::make_shared<NoteDiskFileSystem>();
    environment.watchFolder = false;
    NotebookModel model(environment);
    NoteCapturePage capture(page.editor, model);
    const auto start = capture.beginLiveCapture();
    if (!start) {
        state.SkipWithError("no capture");
        return;
    }
    StreamingCapture span(*start, true);
    int i = 0;
    for (auto _ : state) {
        const QString n = QString::number(i++);
        if (const auto edit = span.update({ u"dictated words so far "_s + n, u" raw tail"_s }))
            capture.applyLive(*edit, false);
        paint(page.view.viewport());
    }
    capture.endLiveCapture(true);
}

void stockPreview(benchmark::State &state)
{
    Stock stock;
    stock.edit.setPlainText(text(state.range(0)));
    caretInMiddle(stock.edit);
    const int at = stock.edit.textCursor().position();
    int owned = 0;
    int i = 0;
    for (auto _ : state) {
        const QString words = u" dictated words so far "_s + QString::number(i++);
        QTextCursor cursor(stock.edit.document());
        cursor.setPosition(at);
        cursor.setPosition(at + owned, QTextCursor::KeepAnchor);
        cursor.insertText(words);
        owned = int(words.size());
        paint(stock.edit.viewport());
    }
}

void stockCapturePreview(benchmark::State &state)
{
    stockPreview(state);
}

void pagePush(benchmark::State &state)
{
    Page page;
    page.editor.open(text(state.range(0)));
    laidOut(page.view);
    caretInMiddle(page.view);
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(&page.view, Qt::Key_A);
        state.ResumeTiming();
        page.editor.flush();
    }
}

void stockPush(benchmark::State &state)
{
    Stock stock;
    stock.edit.setPlainText(text(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(stock.edit.document()->toMarkdown());
}

void pageStep(benchmark::State &state)
{
    Page page;
    page.editor.open(text(state.range(0)));
    laidOut(page.view);
    std::int64_t step = 1;
    for (auto _ : state) {
        page.view.setLook({ DocumentScale::step(step), DocumentPalette::Mode::paper });
        step = step == 1 ? 2 : 1;
        paint(page.view.viewport());
        afterFrame(state);
    }
}

void stockStep(benchmark::State &state)
{
    Stock stock;
    stock.edit.setPlainText(text(state.range(0)));
    int size = 15;
    for (auto _ : state) {
        QFont font = stock.edit.document()->defaultFont();
        font.setPixelSize(size);
        stock.edit.document()->setDefaultFont(font);
        size = size == 15 ? 17 : 15;
        paint(stock.edit.viewport());
    }
}

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    Bench::Program program = Bench::ratioProgram(
        Bench::Program::Application::widgets,
        {
            { "PageOpen", pageOpen },
            { "PageRoomOpen", pageRoomOpen },
            { "StockOpen", stockOpen },
            { "PageParse", pageParse },
            { "StockParse", stockParse },
            { "PageOpenAtEnd", pageOpenAtEnd },
            { "StockOpenAtEnd", stockOpenAtEnd },
            { "PageKeystroke", pageKeystroke },
            { "StockKeystroke", stockKeystroke },
            { "PageKeystrokeAtEnd", pageKeystrokeAtEnd },
            { "StockKeystrokeAtEnd", stockKeystrokeAtEnd },
            { "PageReturn", pageReturn },
            { "StockReturn", stockReturn },
            { "PagePreview", pagePreview },
            { "StockPreview", stockPreview },
            { "PageCapturePreview", pageCapturePreview },
            { "StockCapturePreview", stockCapturePreview },
            { "PagePush", pagePush },
            { "StockPush", stockPush },
            { "PageStep", pageStep },
            { "StockStep", stockStep },
        },
        [](benchmark::internal::Benchmark *benchmark) {
            benchmark->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
        },
        [](const Bench::RatioReporter &reporter) {
            std::printf("\nThe page's time against stock QTextEdit doing the same work:\n");
            for (const char *work : { "Open", "Parse", "OpenAtEnd", "Keystroke", "KeystrokeAtEnd",
                                      "Return", "Preview", "CapturePreview", "Push", "Step" }) {
                for (const char *size : { "100000", "1000000" })
                    if (const auto ratio = reporter.against("Page"s + work + "/" + size,
                                                            "Stock"s + work + "/" + size))
                        std::printf("  %-14s %8s  page %9.3f ms  stock %9.3f ms  %6.2fx\n", work,
                                    size, ratio->run, ratio->reference, ratio->factor());
            }
            std::printf("\nThe notes room's way in (head, then the page made aside) against"
                        " stock QTextEdit's open:\n");
            for (const char *size : { "100000", "1000000" })
                if (const auto ratio
                    = reporter.against("PageRoomOpen/"s + size, "StockOpen/"s + size))
                    std::printf("  %-14s %8s  page %9.3f ms  stock %9.3f ms  %6.2fx\n", "RoomOpen",
                                size, ratio->run, ratio->reference, ratio->factor());
            std::printf(
                "\nOpening against stock QTextEdit reading the same Markdown itself (the page's"
                " reading alone beside it):\n");
            for (const char *size : { "100000", "1000000" }) {
                const auto a = reporter.time("PageOpen/"s + size);
                const auto b = reporter.time("StockMarkdownOpen/"s + size);
                if (a && b && *b > 0)
                    std::printf("  %-14s %8s  page %9.3f ms  stock %9.3f ms  %6.2fx\n", "Open",
                                size, *a, *b, *a / *b);
                if (const auto parse = reporter.time("PageParse/"s + size); parse && a && *a > 0)
                    std::printf("  %-14s %8s  read %9.3f ms  %5.1f %% of the page's open\n", "Read",
                                size, *parse, 100 * *parse / *a);
            }
        });
    // Qt's own Markdown reading grows far faster than the note: a second at 100 KB, many minutes
    // at 1 MB, which would hold the whole run for one figure of scale. It runs at 100 KB alone.
    program.setUp = [setUp = std::move(program.setUp)] {
        setUp();
        benchmark::RegisterBenchmark("StockMarkdownOpen", stockMarkdownOpen)
            ->Arg(100'000)
            ->Unit(benchmark::kMillisecond);
    };
    return program;
}
