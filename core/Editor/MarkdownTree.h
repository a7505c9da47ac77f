#pragma once

// A thin typed view over cmark-gfm's tree: blocks and inlines with their source ranges, so the
// rest of the engine never touches the C library.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <memory>
#include <optional>

struct cmark_node;

namespace Quillora::Markdown {

namespace Internal {
class Arena;
}

enum class NodeType {
    document,
    blockQuote,
    list,
    item,
    codeBlock,
    htmlBlock,
    paragraph,
    heading,
    thematicBreak,
    table,
    otherBlock,
    text,
    softBreak,
    lineBreak,
    code,
    htmlInline,
    emphasis,
    strong,
    strikethrough,
    link,
    image,
    otherInline,
};

// Source range as cmark-gfm reports it: 1-based lines and byte columns, the end column inclusive
// (the byte just past the construct is at column endColumn, counted from 0).
struct SourceRange final {
    int startLine = 0;
    int startColumn = 0;
    int endLine = 0;
    int endColumn = 0;
};

enum class TaskState { none, unchecked, checked };

// A view of one node of a parsed tree; valid while its Tree lives. The reader walks cmark-gfm's
// own nodes through it, without copying the tree.
class Node final {
public:
    Node() = default;
    explicit Node(cmark_node *node)
        : m_node(node)
    {
    }

    bool isNull() const { return m_node == nullptr; }
    friend bool operator==(const Node &a, const Node &b) { return a.m_node == b.m_node; }
    NodeType type() const;
    std::optional<SourceRange> range() const; // none when the parser gave no usable position

    Node firstChild() const;
    Node next() const;
    bool hasChildren() const { return !firstChild().isNull(); }
    std::size_t childCount() const;

    int headingLevel() const;
    bool ordered() const;
    int listStart() const;
    TaskState task() const;
    std::optional<QString> info() const; // code block info string, none when empty
    bool fenced() const; // a code block opened by a fence (else indented)
    QString literal() const; // text, code span, code block literal, inline HTML
    // The same literal as the parser holds it (UTF-8), valid while the tree lives: runs of
    // several text nodes are joined before they are decoded once.
    QByteArrayView literalBytes() const;
    std::optional<QString> url() const; // link / image destination, none when empty
    std::optional<QString> title() const; // link / image title, none when empty

    // Children in order: `for (Node child : node.children())`.
    class Children;
    Children children() const;

private:
    cmark_node *m_node = nullptr;
};

class Node::Children final {
public:
    struct Iterator {
        Node node;
        Node operator*() const { return node; }
        Iterator &operator++()
        {
            node = node.next();
            return *this;
        }
        bool operator!=(const Iterator &other) const { return !(node == other.node); }
    };
    explicit Children(Node first)
        : m_first(first)
    {
    }
    Iterator begin() const { return { m_first }; }
    Iterator end() const { return { Node() }; }

private:
    Node m_first;
};

inline Node::Children Node::children() const
{
    return Children(firstChild());
}

// A parsed document; owns cmark-gfm's tree, whose nodes all live in one arena that goes with it.
// Its nodes are read on one thread at a time (their accessors may allocate).
class Tree final {
public:
    // Parses UTF-8 Markdown with source positions on, smart punctuation off and the GFM table,
    // strikethrough and task-list extensions attached.
    explicit Tree(const QByteArray &utf8);
    ~Tree();
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;

    Node root() const { return Node(m_root); }

private:
    std::unique_ptr<Internal::Arena> m_arena;
    cmark_node *m_root = nullptr;
};

// Decodes UTF-8 keeping a leading U+FEFF (QString::fromUtf8 drops it, which would lose bytes of a
// slice that happens to start with one).
QString decodeUtf8(QByteArrayView bytes);

} // namespace Quillora::Markdown
