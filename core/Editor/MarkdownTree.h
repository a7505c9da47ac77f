#pragma once

// Our own thin typed tree over cmark-gfm: blocks and inlines with their source ranges, so the
// rest of the engine never touches the C library.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace Quillora::Markdown {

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

struct Node final {
    NodeType type = NodeType::otherBlock;
    std::optional<SourceRange> range; // none when the parser gave no usable position
    std::vector<Node> children;

    int headingLevel = 0;
    bool ordered = false;
    int listStart = 1;
    TaskState task = TaskState::none;
    std::optional<QString> info; // code block info string, none when empty
    QString literal; // text, code span, code block literal, inline HTML
    std::optional<QString> url; // link / image destination, none when empty
    std::optional<QString> title; // link / image title, none when empty
};

// Decodes UTF-8 keeping a leading U+FEFF (QString::fromUtf8 drops it, which would lose bytes of a
// slice that happens to start with one).
QString decodeUtf8(QByteArrayView bytes);

// Parses UTF-8 Markdown with source positions on, smart punctuation off and the GFM table,
// strikethrough and task-list extensions attached.
Node parse(const QByteArray &utf8);

} // namespace Quillora::Markdown
