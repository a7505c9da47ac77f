#pragma once

// The formatting commands of the note page as pure functions over a document and a range.

#include "Editor/NoteDocument.h"
#include "Menus/MenuCommand.h"

#include <optional>

namespace Quillora {

struct EditorCommand final {
    enum class Case {
        toggleBold,
        toggleItalic,
        toggleInlineCode,
        toggleStrikethrough,
        setLink,
        setLevel,
        toggleBulletedList,
        toggleNumberedList,
        toggleQuote,
        toggleCodeBlock,
        toggleCheckbox,
    };

    Case command = Case::toggleBold;
    std::optional<QString> link; // setLink: the target, none removes links
    BlockLevel level = BlockLevel::body; // setLevel

    static EditorCommand make(Case c) { return { c, std::nullopt, BlockLevel::body }; }
    static EditorCommand setLinkTo(std::optional<QString> target)
    {
        return { Case::setLink, std::move(target), BlockLevel::body };
    }
    static EditorCommand setLevelTo(BlockLevel level)
    {
        return { Case::setLevel, std::nullopt, level };
    }

    std::optional<InlineStyle> inlineStyle() const;
    bool isBlockLevel() const { return !inlineStyle().has_value(); }

    friend bool operator==(const EditorCommand &a, const EditorCommand &b);
};

struct CommandState final {
    bool isBold = false;
    bool isItalic = false;
    bool isInlineCode = false;
    bool isStrikethrough = false;
    BlockLevel level = BlockLevel::body;
    std::optional<ListKind> listKind;
    bool isQuote = false;
    std::optional<bool> checkbox;
    std::optional<QString> link;
    bool isFormattable = true;
    bool isCode = false;

    friend bool operator==(const CommandState &, const CommandState &) = default;
};

struct EditOutcome final {
    NoteDocument document;
    DocumentRange range;

    friend bool operator==(const EditOutcome &, const EditOutcome &) = default;
};

namespace EditorCommands {

CommandState state(const NoteDocument &document, const DocumentRange &range);
bool isOn(const EditorCommand &command, const CommandState &state);
// The editing command a Format menu entry stands for; none for other entries (and for Add
// Link…, which asks for a target first).
std::optional<EditorCommand> command(MenuCommand action);
EditOutcome apply(const EditorCommand &command, const NoteDocument &document,
                  const DocumentRange &range);

// The span of one block narrowed past spaces, tabs and line separators at both ends.
std::pair<qsizetype, qsizetype> trimmingWhitespaceEdges(const Block &block, qsizetype from,
                                                        qsizetype to);

} // namespace EditorCommands

} // namespace Quillora
