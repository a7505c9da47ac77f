#include "NoteFile.h"

#include "Base/Dates.h"
#include "Base/Text.h"
#include "Base/Uuid.h"

namespace Quillora {

namespace {

// A line ends at an LF that is a character of its own. In CR LF the pair is one character, which
// is not an LF, so the framing never splits there.
bool isLoneLineFeed(const QString &text, qsizetype i)
{
    return text.at(i) == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r'));
}

// End of the line that starts at `from`: the index of its LF, or text.size().
qsizetype lineEnd(const QString &text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && !isLoneLineFeed(text, i))
        ++i;
    return i;
}

} // namespace

qsizetype NoteFile::bodyOffset() const
{
    return rawFrontMatter ? Text::graphemeCount(*rawFrontMatter) : 0;
}

namespace NoteFileCodec {

NoteFile parse(const QString &text)
{
    NoteFile whole { std::nullopt, std::nullopt, text };
    if (!text.startsWith(QLatin1String("---\n")))
        return whole;

    const qsizetype fieldsStart = 4;
    qsizetype lineStart = fieldsStart;
    qsizetype closingStart = -1;
    qsizetype blockEnd = -1;
    while (lineStart <= text.size()) {
        const qsizetype end = lineEnd(text, lineStart);
        if (QStringView(text).sliced(lineStart, end - lineStart) == u"---") {
            closingStart = lineStart;
            blockEnd = end < text.size() ? end + 1 : end;
            break;
        }
        if (end >= text.size())
            break;
        lineStart = end + 1;
    }
    if (closingStart < 0)
        return whole;
    if (blockEnd < text.size() && text.at(blockEnd) == QLatin1Char('\n'))
        ++blockEnd;

    std::optional<QUuid> id;
    std::optional<QDateTime> created;
    const QString fields = text.sliced(fieldsStart, closingStart - fieldsStart);
    qsizetype from = 0;
    while (from < fields.size()) {
        const qsizetype end = lineEnd(fields, from);
        const QStringView line = QStringView(fields).sliced(from, end - from);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            const QString key = Text::trimHorizontalWhitespace(line.first(colon));
            const QString value = Text::trimHorizontalWhitespace(line.sliced(colon + 1));
            if (key == u"id")
                id = parseUuid(value);
            else if (key == u"created")
                created = Dates::parseIso8601WholeSeconds(value);
        }
        from = end + 1;
    }

    NoteFile file;
    file.rawFrontMatter = text.first(blockEnd);
    file.body = text.sliced(blockEnd);
    if (id && created)
        file.frontMatter = NoteFrontMatter { *id, *created };
    return file;
}

QString make(const QUuid &id, const QDateTime &created, const QString &body)
{
    return QStringLiteral("---\nid: ") + uuidText(id) + QStringLiteral("\ncreated: ")
        + Dates::formatIso8601WholeSeconds(created) + QStringLiteral("\n---\n\n") + body;
}

QString withID(const QString &rawFrontMatter, const QUuid &id)
{
    if (!rawFrontMatter.startsWith(QLatin1String("---\n")))
        return rawFrontMatter;
    // The field lines run from after the opening line to the closing line, as parse reads them.
    qsizetype idStart = -1;
    qsizetype idEnd = -1;
    qsizetype from = 4;
    while (from < rawFrontMatter.size()) {
        const qsizetype end = lineEnd(rawFrontMatter, from);
        const QStringView line = QStringView(rawFrontMatter).sliced(from, end - from);
        if (line == u"---")
            break;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0 && Text::trimHorizontalWhitespace(line.first(colon)) == u"id") {
            idStart = from;
            idEnd = end;
        }
        from = end + 1;
    }
    if (idStart < 0)
        return rawFrontMatter;
    return rawFrontMatter.first(idStart) + QStringLiteral("id: ") + uuidText(id)
        + rawFrontMatter.sliced(idEnd);
}

QString serialise(const NoteFile &file)
{
    return file.rawFrontMatter.value_or(QString()) + file.body;
}

std::optional<QString> title(const QString &body)
{
    qsizetype from = 0;
    while (from <= body.size()) {
        qsizetype end = lineEnd(body, from);
        qsizetype next = end + 1;
        // CR LF ends a line too (a Windows-written note's first line is its title), and so does
        // a CR alone (old Mac line ends), as it does for the editor.
        const qsizetype cr = body.indexOf(QLatin1Char('\r'), from);
        if (cr >= 0 && cr < end) {
            end = cr;
            next = cr + 1 < body.size() && body[cr + 1] == u'\n' ? cr + 2 : cr + 1;
        }
        // A line of nothing the user can see (other line breaks, white space) is no title.
        QString line = Text::trimWhitespaceAndNewlines(QStringView(body).sliced(from, end - from));
        if (!line.isEmpty()) {
            if (!line.startsWith(QLatin1Char('#')))
                return line;
            qsizetype hashes = 0;
            while (hashes < line.size() && line.at(hashes) == QLatin1Char('#'))
                ++hashes;
            QString rest = Text::trimWhitespaceAndNewlines(QStringView(line).sliced(hashes));
            if (!rest.isEmpty())
                return rest;
        }
        if (end >= body.size())
            break;
        from = next;
    }
    return std::nullopt;
}

} // namespace NoteFileCodec

} // namespace Quillora
