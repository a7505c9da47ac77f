#pragma once

// The page editor's coordinator over a page text view, for tests of dictation into the page.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageText.h"

#include "Base/Text.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace Quillora::Tests {

class ReadingCoordinator final {
public:
    explicit ReadingCoordinator(NoteBodyTextView &view)
        : editor(&view)
    {
    }
    PageEditor editor;
};

// The user pastes `data` with the paste key; the clipboard takes it.
inline void pasteWithKey(NoteBodyTextView &view, QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
}

// A drag that enters the page and is dropped where `drop` says, delivered as the window system
// delivers it: the toolkit hands a drop only to a widget that took the drag's entry.
inline void dropOnto(NoteBodyTextView &view, QDropEvent &drop)
{
    QDragEnterEvent enter(drop.position().toPoint(), drop.possibleActions(), drop.mimeData(),
                          drop.buttons(), drop.modifiers());
    QApplication::sendEvent(view.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the page refused the drag";
    QApplication::sendEvent(view.viewport(), &drop);
}

} // namespace Quillora::Tests
