#pragma once

// The one line of a note shown under its title in the note list: a preview line without a
// search, an excerpt around the first query term with every term highlighted during one. Widths,
// positions and ranges count characters (grapheme clusters). Pure.

#include "Editor/DocumentTextMap.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Quillora {

struct Excerpt final {
    QString text; // possibly with a leading and a trailing "…"
    QList<CharacterRange> highlights; // where query terms occur in text, sorted by start

    friend bool operator==(const Excerpt &, const Excerpt &) = default;
};

namespace ExcerptPicker {

// The first real line after the title line (empty lines and headings skipped), trimmed and cut
// to width; empty when there is none.
QString preview(const QString &body, int width);
// The first non-heading line holding a query term, clipped around it with the terms highlighted;
// else the first prose line cut to width, without highlights.
Excerpt excerpt(const QString &query, const QString &body, int width);

// Lines end at LF; a CR before the LF belongs to the line end, so a note written with CR LF
// line ends has lines like any other.
QStringList lines(const QString &body);
// After trimming spaces and tabs: one to six "#", then the end or a space.
bool isHeading(const QString &line);
bool isHeading(QStringView line);
QString firstProseLine(const QStringList &lines);
QString clip(const QString &line, qsizetype around, int width);
QList<CharacterRange> highlights(const QStringList &terms, const QString &text);

} // namespace ExcerptPicker

} // namespace Quillora
