#include "Editor/MarkdownTree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QtCore/QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace Quillora::Markdown {

// --- Arena -------------------------------------------------------------------------------------

namespace Internal {

// Everything one parse allocates (nodes, their text, the parser's own state) comes from a few
// large chunks released together with the tree: the parser makes hundreds of thousands of small
// allocations for a long note, and handing them back one by one, node by node, cost a good part
// of the parse again.
//
// Each allocation is preceded by an 8-byte header holding its size and its distance from the
// start of its chunk, and the chunk names its arena: a node read after the parse (whose accessors
// may copy a literal) allocates in its own tree's arena, whichever other trees are alive.
class Arena final {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena()
    {
        while (m_chunks) {
            Chunk *next = m_chunks->next;
            std::free(m_chunks);
            m_chunks = next;
        }
    }

    void *allocate(std::size_t size)
    {
        if (size >= maximumSize)
            return nullptr;
        const std::size_t needed = headerSize + rounded(size);
        Chunk *chunk = m_current;
        if (needed > largeAllocation) {
            chunk = newChunk(needed);
            if (!chunk)
                return nullptr;
        } else if (!chunk || chunk->capacity - chunk->used < needed) {
            m_nextCapacity = std::min(m_nextCapacity * 2, largestChunk);
            chunk = newChunk(m_nextCapacity);
            if (!chunk)
                return nullptr;
            m_current = chunk;
        }
        std::byte *at = chunk->data() + chunk->used;
        const auto offset = std::uint64_t(at - reinterpret_cast<std::byte *>(chunk));
        const std::uint64_t header = std::uint64_t(size) | (offset << 32);
        std::memcpy(at, &header, headerSize);
        chunk->used += needed;
        chunk->last = at + headerSize;
        return chunk->last;
    }

    static void *reallocate(void *pointer, std::size_t size)
    {
        if (size >= maximumSize)
            return nullptr;
        Chunk *chunk = chunkOf(pointer);
        const std::size_t old = sizeOf(pointer);
        auto *bytes = static_cast<std::byte *>(pointer);
        // The newest allocation of its chunk grows in place: the parser mostly grows the buffer
        // it is filling.
        if (chunk->last == bytes) {
            const auto start = std::size_t(bytes - chunk->data());
            if (start + rounded(size) <= chunk->capacity) {
                chunk->used = start + rounded(size);
                setSize(pointer, size);
                return pointer;
            }
        }
        if (size <= old) {
            setSize(pointer, size);
            return pointer;
        }
        void *moved = chunk->arena->allocate(size);
        if (moved)
            std::memcpy(moved, pointer, old);
        return moved;
    }

    // Only the newest allocation of a chunk gives its room back; the rest goes with the arena.
    static void release(void *pointer)
    {
        Chunk *chunk = chunkOf(pointer);
        auto *bytes = static_cast<std::byte *>(pointer);
        if (chunk->last == bytes) {
            chunk->used = std::size_t(bytes - chunk->data()) - headerSize;
            chunk->last = nullptr;
        }
    }

    static Arena *of(const void *pointer) { return chunkOf(pointer)->arena; }

private:
    static constexpr std::size_t headerSize = 8;
    static constexpr std::size_t maximumSize = std::size_t(1) << 32;
    // Chunks stay below the size the C library maps from the system for each allocation: so
    // they come from the heap and go back to it when the tree goes, where the note's blocks,
    // built next, find them. Fresh pages from the system cost a page fault each, more than the
    // allocations they replace.
    static constexpr std::size_t largestChunk = (std::size_t(64) << 10) - 64;
    static constexpr std::size_t largeAllocation = largestChunk / 4;

    struct Chunk {
        Chunk *next = nullptr;
        Arena *arena = nullptr;
        std::size_t capacity = 0;
        std::size_t used = 0;
        std::byte *last = nullptr; // the newest allocation
        std::byte *data() { return reinterpret_cast<std::byte *>(this + 1); }
    };
    static_assert(sizeof(Chunk) % 8 == 0);

    static std::size_t rounded(std::size_t size) { return (size + 7) & ~std::size_t(7); }

    static std::uint64_t headerOf(const void *pointer)
    {
        std::uint64_t header = 0;
        std::memcpy(&header, static_cast<const std::byte *>(pointer) - headerSize, headerSize);
        return header;
    }
    static std::size_t sizeOf(const void *pointer) { return headerOf(pointer) & 0xFFFFFFFFu; }
    static void setSize(void *pointer, std::size_t size)
    {
        const std::uint64_t header = (headerOf(pointer) & ~std::uint64_t(0xFFFFFFFFu)) | size;
        std::memcpy(static_cast<std::byte *>(pointer) - headerSize, &header, headerSize);
    }
    static Chunk *chunkOf(const void *pointer)
    {
        const auto *header = static_cast<const std::byte *>(pointer) - headerSize;
        return reinterpret_cast<Chunk *>(
            const_cast<std::byte *>(header - (headerOf(pointer) >> 32)));
    }

    Chunk *newChunk(std::size_t capacity)
    {
        void *memory = std::malloc(sizeof(Chunk) + capacity);
        if (!memory)
            return nullptr;
        auto *chunk = new (memory) Chunk;
        chunk->arena = this;
        chunk->capacity = capacity;
        chunk->next = m_chunks;
        m_chunks = chunk;
        return chunk;
    }

    Chunk *m_chunks = nullptr; // every chunk, newest first
    Chunk *m_current = nullptr; // where small allocations go
    std::size_t m_nextCapacity = std::size_t(8) << 10;
};

} // namespace Internal

namespace {

using Internal::Arena;

// The arena that allocations without a pointer to go by (the parser's callocs) come from: the
// tree being parsed, or the tree of the node whose accessor is running.
thread_local Arena *t_arena = nullptr;

class ArenaScope final {
public:
    explicit ArenaScope(Arena *arena)
        : m_previous(std::exchange(t_arena, arena))
    {
    }
    ~ArenaScope() { t_arena = m_previous; }
    ArenaScope(const ArenaScope &) = delete;
    ArenaScope &operator=(const ArenaScope &) = delete;

private:
    Arena *m_previous;
};

void *arenaCalloc(std::size_t count, std::size_t size)
{
    if (!t_arena || (size != 0 && count > std::numeric_limits<std::size_t>::max() / size))
        return nullptr;
    void *memory = t_arena->allocate(count * size);
    if (memory)
        std::memset(memory, 0, count * size);
    return memory;
}

void *arenaRealloc(void *pointer, std::size_t size)
{
    if (!pointer)
        return t_arena ? t_arena->allocate(size) : nullptr;
    return Arena::reallocate(pointer, size);
}

void arenaFree(void *pointer)
{
    if (pointer)
        Arena::release(pointer);
}

cmark_mem arenaMemory { arenaCalloc, arenaRealloc, arenaFree };

void registerExtensions()
{
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

std::optional<QString> nonEmpty(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    return decodeUtf8(QByteArrayView(text));
}

bool typeStringIs(cmark_node *node, const char *name)
{
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

NodeType typeOf(cmark_node *node)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT:
        return NodeType::document;
    case CMARK_NODE_BLOCK_QUOTE:
        return NodeType::blockQuote;
    case CMARK_NODE_LIST:
        return NodeType::list;
    case CMARK_NODE_ITEM:
        return NodeType::item;
    case CMARK_NODE_CODE_BLOCK:
        return NodeType::codeBlock;
    case CMARK_NODE_HTML_BLOCK:
        return NodeType::htmlBlock;
    case CMARK_NODE_PARAGRAPH:
        return NodeType::paragraph;
    case CMARK_NODE_HEADING:
        return NodeType::heading;
    case CMARK_NODE_THEMATIC_BREAK:
        return NodeType::thematicBreak;
    case CMARK_NODE_TEXT:
        return NodeType::text;
    case CMARK_NODE_SOFTBREAK:
        return NodeType::softBreak;
    case CMARK_NODE_LINEBREAK:
        return NodeType::lineBreak;
    case CMARK_NODE_CODE:
        return NodeType::code;
    case CMARK_NODE_HTML_INLINE:
        return NodeType::htmlInline;
    case CMARK_NODE_EMPH:
        return NodeType::emphasis;
    case CMARK_NODE_STRONG:
        return NodeType::strong;
    case CMARK_NODE_LINK:
        return NodeType::link;
    case CMARK_NODE_IMAGE:
        return NodeType::image;
    default:
        break;
    }
    // Extension nodes are told apart by their type names.
    if (typeStringIs(node, "table"))
        return NodeType::table;
    if (typeStringIs(node, "strikethrough"))
        return NodeType::strikethrough;
    if (typeStringIs(node, "tasklist"))
        return NodeType::item;
    return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE
        ? NodeType::otherInline
        : NodeType::otherBlock;
}

} // namespace

NodeType Node::type() const
{
    return typeOf(m_node);
}

std::optional<SourceRange> Node::range() const
{
    SourceRange r { cmark_node_get_start_line(m_node), cmark_node_get_start_column(m_node),
                    cmark_node_get_end_line(m_node), cmark_node_get_end_column(m_node) };
    if (r.startLine < 1 || r.startColumn < 1 || r.endLine < 1 || r.endColumn < 0)
        return std::nullopt;
    // The exclusive end must not lie before the start.
    if (r.endLine < r.startLine || (r.endLine == r.startLine && r.endColumn + 1 < r.startColumn))
        return std::nullopt;
    return r;
}

Node Node::firstChild() const
{
    return Node(cmark_node_first_child(m_node));
}

Node Node::next() const
{
    return Node(cmark_node_next(m_node));
}

std::size_t Node::childCount() const
{
    std::size_t count = 0;
    for (cmark_node *child = cmark_node_first_child(m_node); child; child = cmark_node_next(child))
        ++count;
    return count;
}

int Node::headingLevel() const
{
    return cmark_node_get_heading_level(m_node);
}

bool Node::ordered() const
{
    return cmark_node_get_list_type(m_node) == CMARK_ORDERED_LIST;
}

int Node::listStart() const
{
    return cmark_node_get_list_start(m_node);
}

TaskState Node::task() const
{
    if (!typeStringIs(m_node, "tasklist"))
        return TaskState::none;
    return cmark_gfm_extensions_get_tasklist_item_checked(m_node) ? TaskState::checked
                                                                  : TaskState::unchecked;
}

bool Node::fenced() const
{
    int length = 0;
    int offset = 0;
    char character = 0;
    return cmark_node_get_fenced(m_node, &length, &offset, &character) != 0;
}

std::optional<QString> Node::info() const
{
    if (!m_node)
        return {};
    const ArenaScope scope(Arena::of(m_node));
    return nonEmpty(cmark_node_get_fence_info(m_node));
}

QString Node::literal() const
{
    return decodeUtf8(literalBytes());
}

QByteArrayView Node::literalBytes() const
{
    if (!m_node)
        return {};
    const ArenaScope scope(Arena::of(m_node));
    return QByteArrayView(cmark_node_get_literal(m_node));
}

std::optional<QString> Node::url() const
{
    if (!m_node)
        return {};
    const ArenaScope scope(Arena::of(m_node));
    return nonEmpty(cmark_node_get_url(m_node));
}

std::optional<QString> Node::title() const
{
    if (!m_node)
        return {};
    const ArenaScope scope(Arena::of(m_node));
    return nonEmpty(cmark_node_get_title(m_node));
}

QString decodeUtf8(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

Tree::Tree(const QByteArray &utf8)
    : m_arena(std::make_unique<Arena>())
{
    registerExtensions();
    const ArenaScope scope(m_arena.get());
    cmark_parser *parser = cmark_parser_new_with_mem(CMARK_OPT_SOURCEPOS, &arenaMemory);
    if (!parser)
        return;
    for (const char *name : { "table", "strikethrough", "tasklist" }) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    m_root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
}

// The nodes and the parser's state all live in the arena and go with it at once.
Tree::~Tree() = default;

} // namespace Quillora::Markdown
