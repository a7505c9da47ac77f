#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>
#include <variant>

namespace Quillora::SpokenStructure {

// The eight characters that mark a bullet line: - * + • ‣ · – —
const QStringList &bulletGlyphs();

// One line, classified.
struct Bullet {
    QString body;
    bool operator==(const Bullet &) const = default;
};
struct Numbered {
    int number = 0;
    QString body;
    bool operator==(const Numbered &) const = default;
};
struct Plain {
    QString line; // untouched, blank lines included
    bool operator==(const Plain &) const = default;
};
using Item = std::variant<Bullet, Numbered, Plain>;

// Gives the final polished text a uniform Markdown list shape: a series after a colon becomes a
// bulleted list, bullets become "- ", numbered items are renumbered from 1, a blank line goes
// before a list, and a list of one item becomes an ordinary line.
QString tidy(QStringView text);

// Building blocks of tidy().
Item classify(QStringView line);
std::optional<QString> bulletBody(QStringView line);
std::optional<int> numberedMarker(QStringView line);
// The lead-in with its ":" followed by the items, or nullopt when the line is no such series.
std::optional<QStringList> listFromSeries(QStringView line);

} // namespace Quillora::SpokenStructure
