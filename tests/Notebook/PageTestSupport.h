#pragma once

// The page editor's coordinator over a page text view, for tests of dictation into the page.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageText.h"

#include "Base/Text.h"

#include <QtGui/QTextBlock>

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

} // namespace Quillora::Tests
