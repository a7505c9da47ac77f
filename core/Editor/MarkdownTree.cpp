#include "Editor/MarkdownTree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QtCore/QStringDecoder>

#include <cstring>
#include <memory>
#include <mutex>

namespace Quillora::Markdown {

namespace {

struct ParserDeleter {
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};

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
    return nonEmpty(cmark_node_get_fence_info(m_node));
}

QString Node::literal() const
{
    return decodeUtf8(literalBytes());
}

QByteArrayView Node::literalBytes() const
{
    return QByteArrayView(cmark_node_get_literal(m_node));
}

std::optional<QString> Node::url() const
{
    return nonEmpty(cmark_node_get_url(m_node));
}

std::optional<QString> Node::title() const
{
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
{
    registerExtensions();
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_SOURCEPOS));
    for (const char *name : { "table", "strikethrough", "tasklist" }) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    cmark_parser_feed(parser.get(), utf8.constData(), static_cast<size_t>(utf8.size()));
    m_root = cmark_parser_finish(parser.get());
}

Tree::~Tree()
{
    if (m_root)
        cmark_node_free(m_root);
}

} // namespace Quillora::Markdown
