#pragma once

// The framing of a note file: an optional front-matter block that carries the note's identity,
// then the Markdown body. The codec never changes a character of either piece, so a file written
// by another program comes back exactly as it was found.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace Quillora {

// The two fields the system writes into a block and reads back.
struct NoteFrontMatter final {
    QUuid id;
    QDateTime created; // UTC, whole seconds

    friend bool operator==(const NoteFrontMatter &, const NoteFrontMatter &) = default;
};

// One parsed file. rawFrontMatter + body is exactly the parsed text; frontMatter is present only
// when the block holds both a valid "id" and a valid "created".
struct NoteFile final {
    std::optional<NoteFrontMatter> frontMatter;
    std::optional<QString> rawFrontMatter;
    QString body;

    // Characters (grapheme clusters) before the body: where the body starts in the file's text.
    qsizetype bodyOffset() const;

    friend bool operator==(const NoteFile &, const NoteFile &) = default;
};

// Pure functions, callable from any thread.
namespace NoteFileCodec {

// Never fails: a text that does not open with a complete block is all body. A block opens with
// "---" LF at the very first character and closes at the next line that is exactly "---"; one
// blank line right after it belongs to the block.
NoteFile parse(const QString &text);
// The text of a new note: a block with the upper-case id and the creation time in UTC whole
// seconds ("2024-03-05T14:07:09Z"), a blank line, then the body unchanged.
QString make(const QUuid &id, const QDateTime &created, const QString &body);
// The block with the value of its (last) "id" line replaced by the upper-case `id`; every other
// character as it was. A block without an "id" line comes back unchanged.
QString withID(const QString &rawFrontMatter, const QUuid &id);
// rawFrontMatter (when present) followed by body; serialise(parse(t)) == t for every t.
QString serialise(const NoteFile &file);
// The first line with something in it after spaces and tabs are trimmed; a heading line loses
// its leading "#"s (a line of "#"s only is passed over). Nothing when no line qualifies. Lines
// end at LF and at CR LF, so a note written with CR LF line ends takes its first line as title.
std::optional<QString> title(const QString &body);

} // namespace NoteFileCodec

} // namespace Quillora
