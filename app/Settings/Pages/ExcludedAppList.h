#pragma once

#include "Base/NotNullFunction.h"
#include "app/Shell/InstalledApplications.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace Quillora {

class TextButton;

// Edits a set of application identifiers that lives in its owner's settings: one row per
// application (its name and "Remove"; the identifiers of one application's packagings share a
// row), ordered by identifier, and "Add an app…", which offers the installed applications.
//
// The view keeps no copy of the set: it reads it through `get` whenever it rebuilds its rows,
// and every edit is one call of `set` (the owner saves it). An owner whose set changes elsewhere
// calls refresh().
class ExcludedAppList final : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        NotNullFunction<QSet<QString>()> get;
        NotNullFunction<void(const QSet<QString> &)> set;
    };
    // Asks the user for applications among `offered` and answers the identifiers chosen, in the
    // order chosen; empty when the user cancels. `prompt` is the confirm button's text.
    using Chooser = std::function<QStringList(const QList<InstalledApplications::Entry> &offered,
                                              const QString &prompt, QWidget *parent)>;

    // `addPrompt` is the chooser's confirm button ("Exclude", "Add").
    ExcludedAppList(Binding binding, InstalledApplications applications, QString addPrompt,
                    QWidget *parent = nullptr);

    // Rebuilds the rows from the bound set, naming each application afresh.
    void refresh();

    // The modal chooser; tests put a scripted one in its place.
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    static QStringList chooseInDialog(const QList<InstalledApplications::Entry> &offered,
                                      const QString &prompt, QWidget *parent);

    // The rows' identifiers in their order (by character codes).
    static QStringList ordered(const QSet<QString> &identifiers);
    // The installed application's name; the identifier itself for one not installed.
    static QString displayName(const QString &identifier,
                               const InstalledApplications &applications);
    // What the chooser offers: the installed applications that have an identifier, by name.
    static QList<InstalledApplications::Entry> offered(const InstalledApplications &applications);

    // The add flow ("Add an app…"): one write per newly added identifier.
    void addApp();
    // Removes the application of `identifier`'s row, under all of its identifiers.
    void remove(const QString &identifier);

    // The first identifier of each row, in the rows' order.
    const QStringList &shownIdentifiers() const { return m_shown; }
    TextButton *addButton() const { return m_add; }
    // The "Remove" button of the row of any of its identifiers; none for one not shown.
    TextButton *removeButton(const QString &identifier) const;
    // The name a row shows; empty for an identifier not shown.
    QString shownName(const QString &identifier) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *rowOf(const QString &identifier) const;
    QStringList rowIdentifiers(const QString &identifier) const;

    Binding m_binding;
    InstalledApplications m_applications;
    QString m_addPrompt;
    Chooser m_chooser;
    QVBoxLayout *m_rows;
    TextButton *m_add;
    QStringList m_shown;
    // The rows were made with the list and it has not been shown yet: its first showing, as its
    // page is shown, does not make them again.
    bool m_fresh = false;
};

} // namespace Quillora
