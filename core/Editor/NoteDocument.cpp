/*
 * Implements the block model of a note and the operations that derive one block from another. An
 * edit never alters a block in place: each setting function copies it, has keepAsRead() save what
 * was read before the first change, then applies the change and marks the copy as edited. The read
 * accessors fall back to the current fields while nothing is saved, which is how isAsRead() can
 * tell that a block has returned to its original state. Offsets are user-perceived characters
 * throughout, summed run by run. The document functions find blocks by identifier in a flat list,
 * and excerpt() builds new blocks from a range.
 */
#include "Editor/NoteDocument.h"

#include "Base/Text.h"

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

struct Counter {
    std::mutex lock;
    std::uint64_t value = 0;
};

// A function-local static is built on first use, so blocks constructed during static
// initialisation elsewhere also find a ready counter.
Counter &counter()
{
    static Counter shared;
    return shared;
}

// Runs that normalising would leave as they are; the reader hands over such runs, and copying
// them again would cost a list per block.
bool isNormalised(const InlineRuns &runs)
{
    // An empty run or two neighbours of equal formatting fail the test, the same two cases that
    // Block::normalise() repairs; the two must change together.
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (runs[i].text.isEmpty() || (i > 0 && runs[i - 1].matchesFormatting(runs[i])))
            return false;
    }
    return true;
}

} // namespace

BlockID BlockID::next()
{
    Counter &c = counter();
    const std::lock_guard guard(c.lock);
    // Incremented before it is read, so 0 is not handed out and stays the value of a default
    // BlockID.
    ++c.value;
    return BlockID { c.value };
}

// An empty link becomes none so that matchesFormatting() sees such a run as equal to an unlinked
// one and the two can merge. The emphasis marker stays unset; code that copies a run through this
// constructor has to carry it over itself.
InlineRun::InlineRun(QString text, InlineStyle style, std::optional<QString> link)
    : text(std::move(text))
    , style(style)
    , link(link && link->isEmpty() ? std::nullopt : std::move(link))
{
}

qsizetype InlineRun::characterCount() const
{
    return Text::graphemeCount(text);
}

QString toString(ListKind kind)
{
    switch (kind) {
    case ListKind::bulleted:
        return u"bulleted"_s;
    case ListKind::ordered:
        return u"ordered"_s;
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so
    // compilers can warn when a new one is not handled.
    return {};
}

std::optional<ListKind> listKindFromString(QStringView raw)
{
    if (raw == u"bulleted")
        return ListKind::bulleted;
    if (raw == u"ordered")
        return ListKind::ordered;
    return std::nullopt;
}

// The number given for a bulleted level is dropped, so levels made with 3 and 7 compare equal and
// list paths do not differ by a meaningless number.
ListLevel::ListLevel(ListKind kind, std::int64_t number)
    : kind(kind)
    , number(kind == ListKind::bulleted ? 1 : number)
{
}

QString rawValue(LineEnding ending)
{
    return ending == LineEnding::crlf ? u"\r\n"_s : u"\n"_s;
}

std::optional<LineEnding> lineEndingFromRawValue(QStringView raw)
{
    if (raw == u"\n")
        return LineEnding::lf;
    if (raw == u"\r\n")
        return LineEnding::crlf;
    return std::nullopt;
}

QString blankLine(LineEnding ending)
{
    return rawValue(ending) + rawValue(ending);
}

// One CR LF pair anywhere decides for the whole text: "a\nb\r\nc" gives crlf. A CR without an LF
// after it is passed over, and text without a pair, empty text included, gives lf.
LineEnding detectedLineEnding(QStringView text)
{
    // Looking for the CR alone is a vectorised scan; a search for the pair is several times slower
    // over a long note that has none.
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', cr + 1)) {
        if (cr + 1 < text.size() && text[cr + 1] == u'\n')
            return LineEnding::crlf;
    }
    return LineEnding::lf;
}

QString toString(VerbatimKind kind)
{
    switch (kind) {
    case VerbatimKind::frontMatter:
        return u"frontMatter"_s;
    case VerbatimKind::table:
        return u"table"_s;
    case VerbatimKind::html:
        return u"html"_s;
    case VerbatimKind::unsupportedInline:
        return u"unsupportedInline"_s;
    case VerbatimKind::other:
        return u"other"_s;
    }
    return {};
}

std::optional<VerbatimKind> verbatimKindFromString(QStringView raw)
{
    // Parses by comparing with toString(), so the spellings live in one place. A new kind has to
    // be added to this list too, or its name would be written but not read back.
    for (VerbatimKind kind : { VerbatimKind::frontMatter, VerbatimKind::table, VerbatimKind::html,
                               VerbatimKind::unsupportedInline, VerbatimKind::other }) {
        if (raw == toString(kind))
            return kind;
    }
    return std::nullopt;
}

std::optional<BlockLevel> blockLevelFromRawValue(int raw)
{
    // The bounds are the first and last BlockLevel values; without the check the cast would
    // produce a level that no enumerator names.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<BlockLevel>(raw);
}

BlockKind BlockKind::codeBlock(std::optional<QString> language)
{
    // Keeps one form for "no language", since operator== would tell an empty string from none.
    if (language && language->isEmpty())
        language.reset();
    return { Case::codeBlock, 0, std::move(language), VerbatimKind::other };
}

// Levels 3 and deeper all become subsection, so the result cannot be turned back into the exact
// heading level.
BlockLevel BlockKind::level() const
{
    if (kind != Case::heading || headingLevel <= 0)
        return BlockLevel::body;
    if (headingLevel == 1)
        return BlockLevel::title;
    if (headingLevel == 2)
        return BlockLevel::section;
    return BlockLevel::subsection;
}

// Compares only the field that the kind uses; a leftover language on a heading, say, makes no
// difference.
bool operator==(const BlockKind &a, const BlockKind &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case BlockKind::Case::heading:
        return a.headingLevel == b.headingLevel;
    case BlockKind::Case::codeBlock:
        return a.language == b.language;
    case BlockKind::Case::verbatim:
        return a.verbatimKind == b.verbatimKind;
    case BlockKind::Case::paragraph:
    case BlockKind::Case::thematicBreak:
        return true;
    }
    return true;
}

// Each construction takes a fresh identifier, while copying a block keeps its own. Members are
// initialised in declaration order, and m_wasRead relies on that: it reads m_spelling and
// m_isEdited, which must stay declared before it. A block counts as read only if it comes with a
// spelling and is not already marked edited.
Block::Block(BlockKind kind, InlineRuns content, ListPath listPath, int quoteDepth,
             std::optional<bool> checkbox, std::optional<SourceSpelling> spelling, bool isEdited,
             bool structureIsOriginal)
    : m_id(BlockID::next())
    , m_kind(std::move(kind))
    , m_content(isNormalised(content) ? std::move(content) : normalise(content))
    , m_listPath(std::move(listPath))
    , m_quoteDepth(quoteDepth)
    , m_checkbox(checkbox)
    , m_spelling(std::move(spelling))
    , m_isEdited(isEdited)
    , m_structureIsOriginal(structureIsOriginal)
    , m_wasRead(m_spelling && !m_isEdited)
{
}

std::optional<Block::AsRead> Block::asRead() const
{
    if (!m_wasRead)
        return std::nullopt;
    return AsRead { readContent(), readKind(), readListPath(), readQuoteDepth(), readCheckbox() };
}

// While m_readAs is null the current runs are the ones read, which holds only because the setters
// call keepAsRead() before changing anything. The same goes for the four accessors below.
const InlineRuns &Block::readContent() const
{
    return m_readAs ? m_readAs->content : m_content;
}

const BlockKind &Block::readKind() const
{
    return m_readAs ? m_readAs->kind : m_kind;
}

const ListPath &Block::readListPath() const
{
    return m_readAs ? m_readAs->listPath : m_listPath;
}

int Block::readQuoteDepth() const
{
    return m_readAs ? m_readAs->quoteDepth : m_quoteDepth;
}

std::optional<bool> Block::readCheckbox() const
{
    return m_readAs ? m_readAs->checkbox : m_checkbox;
}

// Saves only once: after "a" becomes "b" and then "c", the saved reading is still "a". Calling it
// after the change would record the new value as the one read.
void Block::keepAsRead()
{
    if (m_wasRead && !m_readAs)
        m_readAs = std::make_shared<const AsRead>(
            AsRead { m_content, m_kind, m_listPath, m_quoteDepth, m_checkbox });
}

// Identifiers take part, so two separately constructed blocks with the same text are unequal;
// equality means the same block in the same state.
bool operator==(const Block &a, const Block &b)
{
    if (a.m_id != b.m_id || !(a.m_kind == b.m_kind) || a.m_content != b.m_content
        || a.m_listPath != b.m_listPath || a.m_quoteDepth != b.m_quoteDepth
        || a.m_checkbox != b.m_checkbox || a.m_spelling != b.m_spelling
        || a.m_isEdited != b.m_isEdited || a.m_structureIsOriginal != b.m_structureIsOriginal
        || a.m_readAfter != b.m_readAfter || a.m_wasRead != b.m_wasRead
        || a.m_isPiece != b.m_isPiece)
        return false;
    // Copies of one block share what it was read as; while neither changed, that is what both
    // hold, compared above.
    if (!a.m_wasRead || a.m_readAs == b.m_readAs)
        return true;
    // Reached when the two hold different saved readings, or only one has any, as when copies of
    // one block were changed separately; the values then decide.
    return a.readContent() == b.readContent() && a.readKind() == b.readKind()
        && a.readListPath() == b.readListPath() && a.readQuoteDepth() == b.readQuoteDepth()
        && a.readCheckbox() == b.readCheckbox();
}

bool Block::standsAsRead() const
{
    return m_spelling && m_wasRead && readKind() == m_kind && readListPath() == m_listPath
        && readQuoteDepth() == m_quoteDepth && readCheckbox() == m_checkbox;
}

bool Block::isAsRead() const
{
    if (!m_spelling)
        return false;
    // An unedited block with a spelling needs no comparison. An edited one is compared field by
    // field, structure first, as that is usually cheaper than the runs.
    return !m_isEdited || (standsAsRead() && readContent() == m_content);
}

Block Block::settingPiece(bool piece) const
{
    // Neither saves the reading nor marks the block edited: being a piece is not part of AsRead.
    Block copy = *this;
    copy.m_isPiece = piece;
    return copy;
}

Block Block::settingContent(InlineRuns runs) const
{
    // Unlike the other setters this has no shortcut for equal content, so the result is marked
    // edited even if the runs are the same. structureIsOriginal stays as it was, because only the
    // runs change.
    Block copy = *this;
    copy.keepAsRead();
    copy.m_content = normalise(runs);
    copy.m_isEdited = true;
    return copy;
}

Block Block::settingKind(const BlockKind &kind) const
{
    // Setting the kind it already has must not mark the block edited.
    if (kind == m_kind)
        return *this;
    Block copy = *this;
    copy.keepAsRead();
    copy.m_kind = kind;
    copy.m_isEdited = true;
    copy.m_structureIsOriginal = false;
    return copy;
}

Block Block::settingQuoteDepth(int depth) const
{
    // Clamped before the comparison, so -1 on an unquoted block counts as no change.
    depth = std::max(depth, 0);
    if (depth == m_quoteDepth)
        return *this;
    Block copy = *this;
    copy.keepAsRead();
    copy.m_quoteDepth = depth;
    copy.m_isEdited = true;
    copy.m_structureIsOriginal = false;
    return copy;
}

Block Block::settingCheckbox(std::optional<bool> checkbox) const
{
    // Only list items carry a checkbox; for a block outside a list, any request turns into none
    // before it is compared.
    if (m_listPath.isEmpty())
        checkbox.reset();
    if (checkbox == m_checkbox)
        return *this;
    Block copy = *this;
    copy.keepAsRead();
    copy.m_checkbox = checkbox;
    copy.m_isEdited = true;
    copy.m_structureIsOriginal = false;
    return copy;
}

Block Block::settingListPath(ListPath path) const
{
    if (path == m_listPath)
        return *this;
    Block copy = *this;
    copy.keepAsRead();
    copy.m_listPath = std::move(path);
    // A block that leaves its list loses its checkbox. The saved reading still has it, since
    // keepAsRead() ran first.
    if (copy.m_listPath.isEmpty())
        copy.m_checkbox.reset();
    copy.m_isEdited = true;
    copy.m_structureIsOriginal = false;
    return copy;
}

QString Block::text() const
{
    QString result;
    for (const InlineRun &run : m_content)
        result += run.text;
    return result;
}

// Sums per run, exactly as runs() advances, so that offsets from one are valid in the other.
qsizetype Block::characterCount() const
{
    qsizetype count = 0;
    for (const InlineRun &run : m_content)
        count += run.characterCount();
    return count;
}

bool Block::isEditable() const
{
    return !m_kind.is(BlockKind::Case::verbatim) && !m_kind.is(BlockKind::Case::thematicBreak);
}

// The kind wins over the position, and a list wins over a quote: a quoted heading is a heading,
// and a quoted list item is a list item.
BlockRole Block::role() const
{
    switch (m_kind.kind) {
    case BlockKind::Case::heading:
        return { BlockRole::Case::heading, m_kind.headingLevel };
    case BlockKind::Case::codeBlock:
        return { BlockRole::Case::code, 0 };
    case BlockKind::Case::verbatim:
        return { BlockRole::Case::verbatim, 0 };
    case BlockKind::Case::thematicBreak:
        return { BlockRole::Case::thematicBreak, 0 };
    case BlockKind::Case::paragraph:
        break;
    }
    if (!m_listPath.isEmpty())
        return { BlockRole::Case::listItem, 0 };
    if (m_quoteDepth > 0)
        return { BlockRole::Case::quote, 0 };
    return { BlockRole::Case::body, 0 };
}

// Empty runs are skipped before neighbours are compared, so bold "a", plain "" and bold "b" become
// one bold "ab". A merged run keeps the emphasis marker of its first part.
InlineRuns Block::normalise(const InlineRuns &runs)
{
    InlineRuns result;
    result.reserve(runs.size());
    for (const InlineRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        if (!result.isEmpty() && result.last().matchesFormatting(run))
            result.last().text += run.text;
        else
            result.append(run);
    }
    return result;
}

// Returns the half-open range from..to, cutting the runs at its ends. With runs "abc" and "defg",
// runs(2, 5) takes "c" from the first, then "de" from the second, whose start is 3. Bounds outside
// the block select nothing extra.
InlineRuns Block::runs(qsizetype from, qsizetype to) const
{
    InlineRuns result;
    if (to <= from)
        return result;
    qsizetype start = 0;
    for (const InlineRun &run : m_content) {
        const qsizetype n = run.characterCount();
        const qsizetype lower = std::max(from, start);
        const qsizetype upper = std::min(to, start + n);
        if (lower < upper) {
            InlineRun piece(Text::graphemeMid(run.text, lower - start, upper - lower), run.style,
                            run.link);
            // The constructor does not take the marker, so without this line a cut run would lose
            // the character it was typed with.
            piece.emphasisMarker = run.emphasisMarker;
            result.append(std::move(piece));
        }
        start += n;
        if (start >= to)
            break;
    }
    return normalise(result);
}

Block Block::replacingCharacters(qsizetype from, qsizetype to, const QString &text) const
{
    const qsizetype count = characterCount();
    // The upper bound is clamped to no less than the lower, so a reversed range becomes an
    // insertion: 8 to 3 in ten characters gives 8 to 8.
    const qsizetype lower = std::clamp<qsizetype>(from, 0, count);
    const qsizetype upper = std::clamp<qsizetype>(to, lower, count);
    InlineRuns result = runs(0, lower);
    if (!text.isEmpty()) {
        // Inserted text takes the style and link of the character before it, also when it replaces
        // text formatted otherwise; at offset 0 it is plain. settingContent() then merges it with
        // its neighbours.
        const InlineRuns before = lower > 0 ? runs(lower - 1, lower) : InlineRuns {};
        if (before.isEmpty())
            result.append(InlineRun(text));
        else
            result.append(InlineRun(text, before.last().style, before.last().link));
    }
    result += runs(upper, count);
    return settingContent(result);
}

NoteDocument NoteDocument::empty()
{
    NoteDocument document;
    document.blocks.append(Block());
    return document;
}

std::optional<qsizetype> NoteDocument::index(BlockID id) const
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].id() == id)
            return i;
    }
    return std::nullopt;
}

// Steps outwards in pairs: with near at 5 it checks 5 and 4, then 6 and 3. An identifier that is
// absent still costs a pass over the whole list.
std::optional<qsizetype> NoteDocument::index(BlockID id, qsizetype near) const
{
    const qsizetype count = blocks.size();
    // The inner max keeps the clamp's bounds in order for an empty document, where count - 1 would
    // be -1.
    near = std::clamp<qsizetype>(near, 0, std::max<qsizetype>(count - 1, 0));
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype below = near + step;
        const qsizetype above = near - step - 1;
        if (below >= count && above < 0)
            break;
        if (below < count && blocks[below].id() == id)
            return below;
        if (above >= 0 && blocks[above].id() == id)
            return above;
    }
    return std::nullopt;
}

// The pointer leads into the block list, so it must not be kept across a change to the list.
const Block *NoteDocument::block(BlockID id) const
{
    const auto i = index(id);
    return i ? &blocks[*i] : nullptr;
}

void NoteDocument::replace(qsizetype index, const Block &block)
{
    if (index < 0 || index >= blocks.size())
        return;
    blocks[index] = block;
}

// The new block brings its own identifier; if that differs, the old one is no longer found.
void NoteDocument::replace(BlockID id, const Block &block)
{
    if (const auto i = index(id))
        blocks[*i] = block;
}

// An index out of range is pulled to the nearest end: -1 inserts at the front, one past the size
// appends.
void NoteDocument::insert(const Block &block, qsizetype index)
{
    blocks.insert(std::clamp<qsizetype>(index, 0, blocks.size()), block);
}

std::optional<Block> NoteDocument::remove(BlockID id)
{
    const auto i = index(id);
    if (!i)
        return std::nullopt;
    return blocks.takeAt(*i);
}

// Only text counts, so a document without blocks, or with blocks that hold no characters, is
// empty.
bool NoteDocument::isEmpty() const
{
    return std::all_of(blocks.begin(), blocks.end(),
                       [](const Block &b) { return b.characterCount() == 0; });
}

// Goes by the edited flag and not by isAsRead(), so a letter typed and deleted again still counts.
bool NoteDocument::hasEdits() const
{
    return std::any_of(blocks.begin(), blocks.end(), [](const Block &b) { return b.isEdited(); });
}

NoteDocument NoteDocument::excerpt(DocumentPosition lower, DocumentPosition upper) const
{
    NoteDocument result;
    result.lineEnding = lineEnding;
    auto a = index(lower.block);
    auto b = index(upper.block);
    if (!a || !b)
        return result;
    // A range selected backwards is put in order here; indexes and positions have to be swapped
    // together, as the offsets belong to their blocks.
    if (*b < *a || (*a == *b && upper.offset < lower.offset)) {
        std::swap(a, b);
        std::swap(lower, upper);
    }
    const Block &first = blocks.at(*a);
    const qsizetype from = std::min<qsizetype>(lower.offset, first.characterCount());
    if (*a == *b) {
        const qsizetype to = std::min<qsizetype>(upper.offset, first.characterCount());
        // Falls through when the range covers the whole block, which then keeps its kind. An empty
        // block always does, as 0 to 0 is all of it.
        if (from > 0 || to < first.characterCount()) {
            result.blocks.append(Block(BlockKind::paragraph(), first.runs(from, to)));
            return result;
        }
    }
    for (qsizetype i = *a; i <= *b; ++i) {
        const Block &block = blocks.at(i);
        const qsizetype count = block.characterCount();
        // From the end of "Title" to offset 2 of "two", with "one" between, the first block is
        // skipped, "one" is taken whole and the last gives "tw". An empty first block is kept,
        // thanks to the count > 0 test.
        const qsizetype start = i == *a ? from : 0;
        const qsizetype end = i == *b ? std::min<qsizetype>(upper.offset, count) : count;
        // A range that starts at the end of a block or ends at the start of one takes only the
        // paragraph break there, which Markdown cannot carry: an empty list item or heading
        // would stand in for it.
        if (*a != *b && ((i == *a && start == count && count > 0) || (i == *b && end == 0)))
            continue;
        // Blocks are built below as edited, so even one given a spelling has m_wasRead false and
        // isAsRead() does not hold for it.
        const bool whole = start == 0 && end == count;
        // A recorded spelling would bring the separators and container markers of the block's
        // old place along; only a whole verbatim block needs its recorded text.
        std::optional<SourceSpelling> spelling;
        if (whole && block.kind().is(BlockKind::Case::verbatim))
            spelling = block.spelling();
        // A piece of a long paragraph stays one with the piece before it: copied across a join,
        // the paragraph is one paragraph.
        result.blocks.append(Block(block.kind(), block.runs(start, end), block.listPath(),
                                   block.quoteDepth(), block.checkbox(), spelling, true, false)
                                 .settingPiece(block.isPiece() && !result.blocks.isEmpty()));
    }
    // Can have no blocks even for a valid range, such as one from the end of a block to the start
    // of the next.
    return result;
}

} // namespace Quillora
