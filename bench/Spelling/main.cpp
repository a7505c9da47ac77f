// The note page's spell checking at 100 KB and 1 MB: a keystroke to the painted character with
// its paragraph checked again, and a paste of a few paragraphs with the ones in view checked,
// each beside the same page without checking in the same run. The checker is this machine's
// (Enchant with the Hunspell en-US dictionary), as the application uses it.
// Run on the offscreen platform (QT_QPA_PLATFORM=offscreen).

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageSpelling.h"
#include "linux/Spelling/EnchantSpellChecker.h"
#include "Spelling/Speller.h"
#include "support/RatioProgram.h"
#include "support/VariedNote.h"

#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::string_literals;
using namespace Quillora;

namespace {

// The note of each size, made once for every run over it.
const QString &note(qsizetype size)
{
    static QHash<qsizetype, QString> made;
    if (!made.contains(size))
        made.insert(size, Bench::variedNote(size));
    return made[size];
}

// A few paragraphs as the clipboard brings them, with a misspelled word or two.
const QString pasted = u"The quarterly report is due on Friday, and the numbers still need a "
                       u"second look before it goes out.\n\nPlease send the revised figures "
                       u"to Ana so she can recieve them before the meeting.\n\nWe agreed to "
                       u"meet again next week to go over the remaining itmes."_s;

EnchantSpellChecker &checker()
{
    static EnchantSpellChecker enchant;
    return enchant;
}

struct Page {
    NoteBodyTextView view;
    PageEditor editor { &view };
    std::unique_ptr<Speller> speller;
    PageSpelling *spelling = nullptr;

    explicit Page(bool checked, qsizetype size)
    {
        if (checked) {
            speller = std::make_unique<Speller>(checker(), QString());
            speller->setLanguages({ u"en-US"_s });
            if (speller->checkedLanguages().isEmpty())
                std::fprintf(stderr, "no en-US dictionary: the page is not checked\n");
            spelling = new PageSpelling(view, *speller);
        }
        view.resize(900, 700);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            std::fprintf(stderr, "the window was never exposed: nothing is painted\n");
        editor.open(note(size));
        // The rest of the note laid out in idle slices, as while the user reads it.
        const auto laidOut = [this] {
            const QVariant done = view.document()->documentLayout()->property("laidOut");
            return !done.isValid() || done.toBool();
        };
        while (!laidOut())
            QCoreApplication::processEvents();
        // The caret at the end of the middle paragraph, in view.
        QTextCursor middle(view.document()->findBlockByNumber(view.document()->blockCount() / 2));
        middle.movePosition(QTextCursor::EndOfBlock);
        view.setTextCursor(middle);
        view.ensureCursorVisible();
        QApplication::processEvents();
    }

    // What follows an edit before the next frame: the paragraphs in view checked again.
    void settle()
    {
        if (spelling)
            spelling->checkNow();
        view.viewport()->repaint();
    }
};

void keystroke(benchmark::State &state, bool checked)
{
    Page page(checked, state.range(0));
    // Words of five letters and a space, as typing goes: the word at the caret is checked anew at
    // every key.
    const Qt::Key keys[] = { Qt::Key_W, Qt::Key_O, Qt::Key_R, Qt::Key_L, Qt::Key_D, Qt::Key_Space };
    std::size_t typed = 0;
    for (auto _ : state) {
        QTest::keyClick(&page.view, keys[typed++ % std::size(keys)]);
        page.settle();
    }
}

void paste(benchmark::State &state, bool checked)
{
    Page page(checked, state.range(0));
    auto *data = new QMimeData;
    data->setText(pasted);
    QGuiApplication::clipboard()->setMimeData(data);
    for (auto _ : state) {
        QTest::keyClick(&page.view, Qt::Key_V, Qt::ControlModifier);
        page.settle();
    }
}

void checkedKeystroke(benchmark::State &state)
{
    keystroke(state, true);
}
void uncheckedKeystroke(benchmark::State &state)
{
    keystroke(state, false);
}
void checkedPaste(benchmark::State &state)
{
    paste(state, true);
}
void uncheckedPaste(benchmark::State &state)
{
    paste(state, false);
}

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    // Each piece of work with checking and without, at 100 KB and 1 MB.
    std::vector<Bench::Case> cases { { "CheckedKeystroke", checkedKeystroke },
                                     { "UncheckedKeystroke", uncheckedKeystroke },
                                     { "CheckedPaste", checkedPaste },
                                     { "UncheckedPaste", uncheckedPaste } };
    const auto sizes = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
    };
    const auto summary = [](const Bench::RatioReporter &reporter) {
        std::printf("\nThe page with spell checking against the same page without it:\n");
        for (const char *work : { "Keystroke", "Paste" }) {
            for (const char *size : { "100000", "1000000" }) {
                const auto ratio = reporter.against("Checked"s + work + "/" + size,
                                                    "Unchecked"s + work + "/" + size);
                if (ratio)
                    std::printf("  %-10s %8s  checked %8.3f ms  unchecked %8.3f ms  %6.2fx\n", work,
                                size, ratio->run, ratio->reference, ratio->factor());
            }
        }
    };
    return Bench::ratioProgram(Bench::Program::Application::widgets, std::move(cases), sizes,
                               summary);
}
