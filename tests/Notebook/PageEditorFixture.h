#pragma once

// The note page as a user drives it, for the page editor's tests: an offscreen page with its
// editor, key and text helpers, and the page's invariants checked after every step (the page shows
// exactly the document, block by block; nothing reaches it behind the editor's back; undoing
// everything gives back the file's bytes).

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteLinkSheet.h"
#include "app/Notebook/SelectionBar.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageText.h"

#include "../Editor/RoundTripSupport.h"
#include "PageTestSupport.h"

#include "Base/Text.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtGui/QAccessible>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace Quillora::Tests {

class PageEditorTest : public ::testing::Test {
protected:
    NoteBodyTextView view;
    PageEditor editor { &view };
    QString loaded;
    NoteDocument loadedDocument;

    void load(const QString &markdown)
    {
        loaded = markdown;
        editor.open(markdown);
        loadedDocument = view.noteDocument();
        expectInvariants();
    }

    // The page is the document: raw text, one paragraph per block carrying its id, no stray
    // change.
    void expectInvariants()
    {
        const NoteDocument &document = view.noteDocument();
        EXPECT_EQ(view.string(), DocumentTextMap(document).text());
        ASSERT_EQ(view.document()->blockCount(), document.blocks.size());
        QTextBlock paragraph = view.document()->begin();
        for (const Block &block : document.blocks) {
            EXPECT_EQ(PageText::blockOf(paragraph), block.id());
            EXPECT_EQ(PageText::runs(paragraph), block.content()) << block.text().toStdString();
            paragraph = paragraph.next();
        }
        EXPECT_EQ(view.strayChanges(), 0);
    }

    void caretAt(std::int64_t offset)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(int(Text::utf16Offset(view.string(), offset)));
        view.setTextCursor(cursor);
    }
    void caretAtEnd()
    {
        QTextCursor cursor(view.document());
        cursor.movePosition(QTextCursor::End);
        view.setTextCursor(cursor);
    }
    std::int64_t caret() const
    {
        return Text::graphemeIndex(view.string(), view.textCursor().position());
    }

    // Undo to the start gives the loaded blocks and bytes; redo to the end gives the last ones.
    void expectUndoRedoRoundTrip()
    {
        const NoteDocument final = view.noteDocument();
        while (editor.canUndo()) {
            ASSERT_TRUE(editor.undo());
            expectInvariants();
        }
        EXPECT_EQ(view.noteDocument(), loadedDocument);
        EXPECT_EQ(editor.markdown(), loaded);
        while (editor.canRedo()) {
            ASSERT_TRUE(editor.redo());
            expectInvariants();
        }
        EXPECT_EQ(view.noteDocument(), final);
    }

    void type(const QString &text)
    {
        QTest::keyClicks(&view, text);
        expectInvariants();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view, k, modifiers);
        expectInvariants();
    }
};

} // namespace Quillora::Tests
