#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora::KnownApplications {

// An application the per-application rules name by default: the name a user reads and every
// identifier its windows are known by here (its desktop id, and where packagings differ, each
// of theirs).
struct Entry {
    QString name;
    QStringList identifiers;
};

// The terminals of Linux desktops: voice commands never run in them, since a stray Return there
// runs a command line.
const QList<Entry> &terminals();
// The chat applications of Linux desktops, where Return sends a message.
const QList<Entry> &chatApplications();
QSet<QString> identifiers(const QList<Entry> &entries);

// The name of a known terminal, chat application or password manager; none for any other.
std::optional<QString> nameOf(const QString &identifier);

// Earlier versions named terminals by the identifiers of another desktop (or, for terminals of
// both, by their makers' identifiers there). A stored list holding one of those reads as the
// terminals it meant here; every other identifier stays as it is.
QSet<QString> readableTerminals(const QSet<QString> &stored);

} // namespace Quillora::KnownApplications
