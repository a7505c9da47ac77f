#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace Quillora::PasswordManagers {

// A password manager as a Linux desktop knows it: its desktop id (the name of its desktop file
// without ".desktop", which is how its windows are identified here) and the name a user reads.
struct Entry {
    QString identifier;
    QString name;
};

// The password managers of Linux desktops, in the order a user would look for them. Nothing said
// while one of them is in front is kept, and no voice command runs there.
const QList<Entry> &all();
QSet<QString> identifiers();
// The name of a known password manager; none for any other identifier.
std::optional<QString> nameOf(const QString &identifier);

// Earlier versions named these applications by the identifiers of another desktop. A stored list
// holding one of those reads as the applications it meant; every other identifier stays as it is.
QSet<QString> readable(const QSet<QString> &stored);

} // namespace Quillora::PasswordManagers
