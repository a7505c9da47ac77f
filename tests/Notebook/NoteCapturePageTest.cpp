#include "NotebookTestSupport.h"
#include "PageTestSupport.h"

#include "Notebook/NoteCapturePage.h"

#include "Editor/MarkdownReader.h"

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

class NoteCapturePageTest : public NotebookFixture {
protected:
    std::unique_ptr<NoteBodyTextView> view = std::make_unique<NoteBodyTextView>();
    ReadingCoordinator coordinator { *view };
    std::unique_ptr<NoteCapturePage> page;

    void SetUp() override
    {
        folder.put(QStringLiteral("plan.md"), "# Plan\n\nFirst step.\n", base);
        makeModel();
        model->load();
        settle();
        ASSERT_TRUE(model->selectedNote());
        view->showDocument(MarkdownReader::read(model->draft()));
        QTextCursor end(view->document());
        end.movePosition(QTextCursor::End);
        view->setTextCursor(end);
        NoteEditorFocus::shared().textView = view.get();
        page = std::make_unique<NoteCapturePage>(view.get());
        model->setPage(page.get());
    }
    void TearDown() override
    {
        NoteEditorFocus::shared().textView = nullptr;
        NotebookFixture::TearDown();
        model.reset(); // before the page it points at
    }
};

} // namespace

TEST_F(NoteCapturePageTest, ADictationIntoTheOpenNoteLandsOnThePageAndOnDisk)
{
    model->writeDictation(QStringLiteral(" then the **second** step "), NoteTarget::openNote);
    settle();
    EXPECT_TRUE(view->string().endsWith(QStringLiteral("First step. then the second step")));
    const QString expected = QStringLiteral("# Plan\n\nFirst step. then the **second** step\n");
    EXPECT_EQ(model->draft(), expected);
    EXPECT_FALSE(model->isDraftDirty());
    EXPECT_EQ(file(QStringLiteral("plan.md")), expected);
    EXPECT_EQ(model->notes().size(), 1);
}

TEST_F(NoteCapturePageTest, WithThePageGoneTheWordsGoIntoANewNote)
{
    view.reset();
    model->writeDictation(QStringLiteral("Call Ana."), NoteTarget::openNote);
    settle();
    ASSERT_EQ(model->notes().size(), 2);
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->body, QStringLiteral("Call Ana.\n"));
    EXPECT_EQ(file(QStringLiteral("plan.md")), QStringLiteral("# Plan\n\nFirst step.\n"));
}
