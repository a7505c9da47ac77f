#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora::KnownApplications {

// An application the per-application rules name by default: the name a user reads, every
// identifier its windows are known by here (its desktop id, and where packagings differ, each
// of theirs), and the identifiers earlier versions wrote for it, those of another desktop.
struct Entry {
    QString name;
    QStringList identifiers;
    QStringList earlier;
};

// The terminals of Linux desktops: voice commands never run in them, since a stray Return there
// runs a command line.
const QList<Entry> &terminals();
// The chat applications of Linux desktops, where Return sends a message.
const QList<Entry> &chatApplications();
QSet<QString> identifiers(const QList<Entry> &entries);

// The name of a known terminal, chat application or password manager; none for any other.
std::optional<QString> nameOf(const QString &identifier);

// A stored list as it is meant now: an identifier an earlier version wrote for one of `entries`
// reads as the identifiers of every entry it stands for; every other one stays as stored.
QSet<QString> readable(const QList<Entry> &entries, const QSet<QString> &stored);

} // namespace Quillora::KnownApplications
