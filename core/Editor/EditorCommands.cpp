/*
 * Works out what formatting a selection has and applies commands to it, always on a copy of the
 * document. state() folds the selected blocks and runs into one summary, which isOn() reads to
 * tell whether a command is active. apply() takes that summary once, before any edit, and then
 * changes the blocks one by one, so a toggle moves the whole selection in the same direction. Both
 * walk the blocks given by blockIndices() and cut the range down per block with characterRange().
 * The range is returned as it was given.
 */
#include "Editor/EditorCommands.h"

#include "Base/Text.h"
#include "Editor/DocumentTextMap.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace Quillora {

// Has a value for the four inline toggles only. apply() dereferences it without a check, inside
// the cases for those four.
std::optional<InlineStyle> EditorCommand::inlineStyle() const
{
    switch (command) {
    case Case::toggleBold:
        return InlineStyle::bold;
    case Case::toggleItalic:
        return InlineStyle::italic;
    case Case::toggleInlineCode:
        return InlineStyle::code;
    case Case::toggleStrikethrough:
        return InlineStyle::strikethrough;
    default:
        return std::nullopt;
    }
}

// The link and the level are compared only for the command that uses them, so a leftover value in
// another command does not make two equal commands differ.
bool operator==(const EditorCommand &a, const EditorCommand &b)
{
    if (a.command != b.command)
        return false;
    if (a.command == EditorCommand::Case::setLink)
        return a.link == b.link;
    if (a.command == EditorCommand::Case::setLevel)
        return a.level == b.level;
    return true;
}

namespace EditorCommands {

namespace {

using Case = EditorCommand::Case;

bool isStructural(const Block &block)
{
    return block.isEditable();
}

// Inline styles and links go to these blocks only; code blocks keep their runs as they are.
bool isTextBlock(const Block &block)
{
    return block.kind().is(BlockKind::Case::heading) || block.kind().is(BlockKind::Case::paragraph);
}

// What a set of runs has in common: a style is set only when every run carries it, and the link
// only when all runs share it.
struct Flags {
    bool bold = false, italic = false, code = false, strike = false;
    std::optional<QString> link;
};

Flags flagsOf(const InlineRuns &runs)
{
    Flags flags;
    // all_of is true for an empty list, so without this return no runs at all would read as bold,
    // italic, code and struck through.
    if (runs.isEmpty())
        return flags;
    auto all = [&](InlineStyle s) {
        return std::all_of(runs.begin(), runs.end(),
                           [s](const InlineRun &r) { return r.style.contains(s); });
    };
    flags.bold = all(InlineStyle::bold);
    flags.italic = all(InlineStyle::italic);
    flags.code = all(InlineStyle::code);
    flags.strike = all(InlineStyle::strikethrough);
    const QString first = runs.first().link.value_or(QString());
    const bool same = std::all_of(runs.begin(), runs.end(), [&](const InlineRun &r) {
        return r.link.value_or(QString()) == first;
    });
    // No link here means either that nothing is linked or that the runs differ, for example when
    // only half of the selection is linked.
    flags.link = same ? runs.first().link : std::nullopt;
    return flags;
}

// Turning a list off clears the whole path, so a nested item leaves all its levels at once.
// Turning one on changes the innermost level only: a bulleted item inside a bulleted item, made
// ordered, keeps its outer bullet level. The number matters for ordered lists alone.
Block setList(const Block &block, ListKind kind, bool isOn, std::int64_t number)
{
    if (isOn)
        return block.listPath().isEmpty() ? block : block.settingListPath({});
    const ListLevel level(kind, kind == ListKind::ordered ? number : 1);
    ListPath path = block.listPath();
    if (path.isEmpty())
        path.append(level);
    else
        path.last() = level;
    return block.settingListPath(path);
}

} // namespace

// The bounds are grapheme offsets, not code units, and are clamped to the text first. For " ab "
// the range 0 to 4 becomes 1 to 3. A range of nothing but edge characters shrinks to an empty one
// at its upper end, which callers must expect.
std::pair<qsizetype, qsizetype> trimmingWhitespaceEdges(const Block &block, qsizetype from,
                                                        qsizetype to)
{
    const QStringList characters = Text::graphemes(block.text());
    const qsizetype length = characters.size();
    qsizetype lower = std::clamp<qsizetype>(from, 0, length);
    qsizetype upper = std::clamp<qsizetype>(to, lower, length);
    auto isEdge = [](const QString &c) {
        return c == u" "_s || c == u"\t"_s || c == QString(QChar(lineSeparator));
    };
    while (lower < upper && isEdge(characters[lower]))
        ++lower;
    while (upper > lower && isEdge(characters[upper - 1]))
        --upper;
    return { lower, upper };
}

CommandState state(const NoteDocument &document, const DocumentRange &range)
{
    const QList<qsizetype> indices = blockIndices(document, range);
    if (indices.isEmpty())
        return CommandState();
    CommandState result;

    // Blocks that cannot be edited are left out of both counts. Two paragraphs and one code block
    // give 3 and 1, so the selection is neither formattable nor code; one code block alone gives 1
    // and 1, which is code.
    qsizetype structural = 0;
    qsizetype codeBlocks = 0;
    for (qsizetype i : indices) {
        const Block &block = document.blocks[i];
        if (isStructural(block)) {
            ++structural;
            if (block.kind().is(BlockKind::Case::codeBlock))
                ++codeBlocks;
        }
    }
    result.isFormattable = structural > 0 && codeBlocks == 0;
    result.isCode = structural > 0 && codeBlocks == structural;

    // The first block sets the starting values and the loop below only weakens them. When the
    // blocks disagree, the level falls back to body and the list kind and checkbox to none, and a
    // later block cannot bring them back.
    const Block &first = document.blocks[indices.first()];
    result.level = first.kind().level();
    result.listKind
        = first.listPath().isEmpty() ? std::nullopt : std::optional(first.listPath().last().kind);
    result.isQuote = true;
    result.checkbox = first.checkbox();
    for (qsizetype i : indices) {
        const Block &block = document.blocks[i];
        if (block.kind().level() != result.level)
            result.level = BlockLevel::body;
        if (block.listPath().isEmpty()
            || (result.listKind && block.listPath().last().kind != *result.listKind))
            result.listKind.reset();
        if (block.quoteDepth() <= 0)
            result.isQuote = false;
        if (block.checkbox() != result.checkbox)
            result.checkbox.reset();
    }

    // Two collections are kept because commands reach different text: this one holds the untrimmed
    // selection in every kind of block.
    InlineRuns selected;
    InlineRuns toggled; // the runs an inline toggle would change: trimmed spans of text blocks
    for (qsizetype i : indices) {
        const Block &block = document.blocks[i];
        const CharacterRange span = characterRange(document, range, i);
        if (span.isEmpty())
            continue;
        selected += block.runs(span.lowerBound, span.upperBound);
        if (isTextBlock(block)) {
            const auto [lower, upper]
                = trimmingWhitespaceEdges(block, span.lowerBound, span.upperBound);
            toggled += block.runs(lower, upper);
        }
    }
    // With a caret, or a selection that holds no characters, the style comes from the character
    // before the lower bound: offset 3 reads the run from 2 to 3. At the start of a block there is
    // none, so the block's first run is used, and an empty block leaves every style off.
    if (selected.isEmpty()) {
        if (const Block *block = document.block(range.lowerBound.block)) {
            const qsizetype offset = range.lowerBound.offset;
            if (offset <= 0) {
                if (!block->content().isEmpty())
                    selected.append(block->content().first());
            } else {
                selected = block->runs(offset - 1, offset);
            }
        }
    }
    const Flags flags = flagsOf(selected);
    // The "on" state must describe the very runs a toggle changes, otherwise a selection with
    // unstyled edge spaces could never be toggled off again.
    const Flags styleFlags = toggled.isEmpty() ? flags : flagsOf(toggled);
    result.isBold = styleFlags.bold;
    result.isItalic = styleFlags.italic;
    result.isInlineCode = styleFlags.code;
    result.isStrikethrough = styleFlags.strike;
    // The link is read from the untrimmed runs, since apply() sets links without trimming the
    // edges.
    result.link = flags.link;
    return result;
}

bool isOn(const EditorCommand &command, const CommandState &state)
{
    switch (command.command) {
    case Case::toggleBold:
        return state.isBold;
    case Case::toggleItalic:
        return state.isItalic;
    case Case::toggleInlineCode:
        return state.isInlineCode;
    case Case::toggleStrikethrough:
        return state.isStrikethrough;
    case Case::setLink:
        // On for any link shared by the selection, whatever link the command itself carries.
        return state.link.has_value();
    case Case::setLevel:
        // A selection of mixed levels is reported as body, so the body command shows as on for it.
        return state.level == command.level;
    case Case::toggleBulletedList:
        return state.listKind == ListKind::bulleted;
    case Case::toggleNumberedList:
        return state.listKind == ListKind::ordered;
    case Case::toggleQuote:
        return state.isQuote;
    case Case::toggleCodeBlock:
        return state.isCode;
    case Case::toggleCheckbox:
        return state.checkbox.has_value();
    }
    return false;
}

// Menu actions that are not formatting commands give no result, so the caller can handle them
// elsewhere.
std::optional<EditorCommand> command(MenuCommand action)
{
    switch (action) {
    case MenuCommand::toggleBoldface:
        return EditorCommand::make(Case::toggleBold);
    case MenuCommand::toggleItalics:
        return EditorCommand::make(Case::toggleItalic);
    case MenuCommand::toggleInlineCode:
        return EditorCommand::make(Case::toggleInlineCode);
    case MenuCommand::setBlockLevelTitle:
        return EditorCommand::setLevelTo(BlockLevel::title);
    case MenuCommand::setBlockLevelSection:
        return EditorCommand::setLevelTo(BlockLevel::section);
    case MenuCommand::setBlockLevelSubsection:
        return EditorCommand::setLevelTo(BlockLevel::subsection);
    case MenuCommand::setBlockLevelBody:
        return EditorCommand::setLevelTo(BlockLevel::body);
    case MenuCommand::toggleBulletedList:
        return EditorCommand::make(Case::toggleBulletedList);
    case MenuCommand::toggleNumberedList:
        return EditorCommand::make(Case::toggleNumberedList);
    case MenuCommand::toggleBlockQuote:
        return EditorCommand::make(Case::toggleQuote);
    case MenuCommand::toggleCodeBlock:
        return EditorCommand::make(Case::toggleCodeBlock);
    case MenuCommand::removeLink:
        // Removing a link is the link command with an empty value, not a command of its own.
        return EditorCommand::setLinkTo(std::nullopt);
    default:
        return std::nullopt;
    }
}

EditOutcome apply(const EditorCommand &command, const NoteDocument &document,
                  const DocumentRange &range)
{
    // Must be taken before the loop. If it were read again after each edit, the blocks already
    // changed would alter the answer for the rest.
    const CommandState current = state(document, range);
    const QList<qsizetype> indices = blockIndices(document, range);
    // A bound in a block that is not in the document makes the command do nothing.
    if (indices.isEmpty())
        return { document, range };
    NoteDocument result = document;
    std::int64_t running = 1;
    for (qsizetype i : indices) {
        const Block &block = result.blocks[i];
        // Measured in the untouched input. Each block is edited at most once, after its span is
        // taken, so the offsets still fit the copy.
        const CharacterRange span = characterRange(document, range, i);
        switch (command.command) {
        case Case::toggleBold:
        case Case::toggleItalic:
        case Case::toggleInlineCode:
        case Case::toggleStrikethrough: {
            if (!isTextBlock(block))
                break;
            const auto [lower, upper]
                = trimmingWhitespaceEdges(block, span.lowerBound, span.upperBound);
            // Nothing is left to style after trimming, as with a caret or a selection of spaces.
            if (lower >= upper)
                break;
            const InlineStyle bit = *command.inlineStyle();
            // One direction for the whole selection: if only part of it is bold, the state is off
            // and all of it becomes bold; the next toggle then removes bold everywhere.
            const bool on = isOn(command, current);
            const InlineRuns runs = block.replacingRuns(lower, upper, [&](InlineRuns inner) {
                for (InlineRun &run : inner)
                    run.style = on ? run.style.subtracting(bit) : run.style.united(bit);
                return inner;
            });
            result.blocks[i] = block.settingContent(runs);
            break;
        }
        case Case::setLink: {
            if (!isTextBlock(block) || span.isEmpty())
                break;
            // Text and style of each run are kept and only the link is replaced. A command without
            // a link therefore strips the existing one.
            const InlineRuns runs
                = block.replacingRuns(span.lowerBound, span.upperBound, [&](InlineRuns inner) {
                      for (InlineRun &run : inner)
                          run = InlineRun(run.text, run.style, command.link);
                      return inner;
                  });
            result.blocks[i] = block.settingContent(runs);
            break;
        }
        case Case::setLevel: {
            if (!isStructural(block))
                break;
            BlockKind target = BlockKind::paragraph();
            // Choosing the level the selection already has turns it back into paragraphs. A title
            // and a section together count as body, so choosing section makes both sections. The
            // enum value is passed on as the heading level.
            if (command.level != BlockLevel::body && command.level != current.level)
                target = BlockKind::heading(static_cast<int>(command.level));
            result.blocks[i] = block.settingKind(target);
            break;
        }
        case Case::toggleQuote:
            if (isStructural(block))
                result.blocks[i] = block.settingQuoteDepth(current.isQuote ? 0 : 1);
            break;
        case Case::toggleCodeBlock:
            if (isStructural(block))
                result.blocks[i] = block.settingKind(current.isCode ? BlockKind::paragraph()
                                                                    : BlockKind::codeBlock());
            break;
        case Case::toggleCheckbox: {
            if (!isStructural(block) || block.listPath().isEmpty())
                break;
            // Each item moves on from its own state, not from the shared one: no checkbox, then
            // unticked, then ticked, then none again. Items that differ before the command still
            // differ after it. Blocks outside a list are skipped.
            std::optional<bool> next;
            if (!block.checkbox())
                next = false;
            else if (!*block.checkbox())
                next = true;
            result.blocks[i] = block.settingCheckbox(next);
            break;
        }
        case Case::toggleBulletedList:
        case Case::toggleNumberedList: {
            if (!isStructural(block))
                break;
            const ListKind kind = command.command == Case::toggleBulletedList ? ListKind::bulleted
                                                                              : ListKind::ordered;
            // Numbers run on over the edited blocks only, whatever their depth: paragraph,
            // uneditable block, paragraph become items 1 and 2. They restart at 1 for each command
            // and do not look at a list just above the selection.
            result.blocks[i] = setList(block, kind, current.listKind == kind, running);
            if (running < std::numeric_limits<std::int64_t>::max())
                ++running;
            break;
        }
        }
    }
    return { result, range };
}

} // namespace EditorCommands

} // namespace Quillora
