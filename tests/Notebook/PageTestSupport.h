#pragma once

// A page text view's coordinator for tests: just what dictation into the page needs.

#include "Notebook/NoteBodyTextView.h"
#include "Notebook/PageText.h"

#include "Base/Text.h"

#include <QtGui/QTextCursor>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace Quillora::Tests {

// The page editor's part as far as a capture needs it: refuses edits inside blocks that hold no
// typed text, keeps the document in step with an allowed edit, and splices changed blocks back
// into the page within the edit in progress.
class ReadingCoordinator final : public NoteTextViewDelegate {
public:
    int refusals = 0;

    bool shouldChangeText(NoteBodyTextView &view, int from, int to,
                          const QString &replacement) override
    {
        const QString string = view.string();
        const std::int64_t a = Text::graphemeIndex(string, from);
        const std::int64_t b = Text::graphemeIndex(string, to);
        const DocumentTextMap &map = view.textMap();
        const auto start = map.position(a);
        const auto end = map.position(b);
        const NoteDocument &document = view.noteDocument();
        if (!start || !end)
            return false;
        const qsizetype first = *document.index(start->block);
        const qsizetype last = *document.index(end->block);
        for (qsizetype i = first; i <= last; ++i) {
            const Block &block = document.blocks.at(i);
            const bool closed = block.kind().is(BlockKind::Case::verbatim)
                || block.kind().is(BlockKind::Case::thematicBreak);
            // A new paragraph after such a block leaves the block as it is.
            const bool after = a == b && start->offset == block.characterCount()
                && replacement.startsWith(QLatin1Char('\n'));
            if (closed && !after) {
                ++refusals;
                return false;
            }
        }
        m_pending = Pending { *start, end->offset, replacement };
        return true;
    }

    void textDidChange(NoteBodyTextView &view) override
    {
        if (!m_pending) {
            ADD_FAILURE() << "a change nobody asked for";
            return;
        }
        NoteDocument document = view.noteDocument();
        const Pending change = *std::exchange(m_pending, std::nullopt);
        const qsizetype index = *document.index(change.start.block);
        const Block &block = document.blocks.at(index);
        if (change.text.startsWith(QLatin1Char('\n'))) {
            document.insert(Block(BlockKind::paragraph(), { InlineRun(change.text.mid(1)) }),
                            index + 1);
        } else {
            document.replace(
                index, block.replacingCharacters(change.start.offset, change.end, change.text));
        }
        view.adoptDocument(document);
    }

    bool splice(NoteBodyTextView &view, const NoteDocument &document,
                const DocumentPosition &caret) override
    {
        const NoteDocument &old = view.noteDocument();
        if (old.blocks.size() != document.blocks.size())
            return false;
        const DocumentTextMap before = view.textMap();
        const QString string = view.string();
        QTextCursor cursor(view.document());
        for (qsizetype i = old.blocks.size() - 1; i >= 0; --i) {
            if (old.blocks.at(i) == document.blocks.at(i))
                continue;
            const CharacterRange range = *before.range(i);
            cursor.setPosition(int(Text::utf16Offset(string, range.lowerBound)));
            cursor.setPosition(int(Text::utf16Offset(string, range.upperBound)),
                               QTextCursor::KeepAnchor);
            PageText::renderContent(cursor, document.blocks.at(i), view.documentStep());
        }
        view.adoptDocument(document);
        const std::int64_t offset = *view.textMap().offset(caret);
        QTextCursor placed(view.document());
        placed.setPosition(int(Text::utf16Offset(view.string(), offset)));
        view.setTextCursor(placed);
        return true;
    }

private:
    struct Pending {
        DocumentPosition start;
        std::int64_t end = 0;
        QString text;
    };
    std::optional<Pending> m_pending;
};

} // namespace Quillora::Tests
