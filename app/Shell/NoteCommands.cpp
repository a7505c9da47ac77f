/*
 * Runs the export and rename of a note as a dialog, the work, then an alert on failure. Each step
 * that talks to the user goes through a seam, and an empty seam falls back to the dialogs built
 * here. Export finishes before it returns, while rename hands the name on and may hear the result
 * later.
 */
#include "app/Shell/NoteCommands.h"

#include "Interface/Strings.h"
#include "Notes/NoteExport.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace Quillora::NoteCommands {

namespace {

std::optional<QString> saveDialog(QWidget *parent, const QString &proposed)
{
    const QString chosen = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export"), QDir::home().filePath(proposed),
        QStringLiteral("Markdown (*.md);;Plain text (*.txt)"));
    // Qt answers a cancelled dialog with an empty string; it becomes none, as the seam promises.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> renameSheet(QWidget *parent, const QString &current)
{
    QDialog sheet(parent);
    sheet.setWindowTitle(QStringLiteral("Rename this note"));
    // Set before exec(), which would otherwise make the sheet block every window of the
    // application.
    sheet.setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(&sheet);
    auto *message = new QLabel(QStringLiteral("Rename this note"), &sheet);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto *informative = new QLabel(
        QStringLiteral("The file in your notes folder is renamed. What you wrote is untouched."),
        &sheet);
    informative->setWordWrap(true);
    layout->addWidget(informative);
    auto *field = new QLineEdit(current, &sheet);
    field->setAccessibleName(QStringLiteral("New name"));
    field->setMinimumWidth(288);
    // The whole name is selected, so typing replaces it at once.
    field->selectAll();
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(&sheet);
    QPushButton *rename
        = buttons->addButton(QStringLiteral("Rename"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Strings::get(Strings::Key::cancel), QDialogButtonBox::RejectRole);
    rename->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is returned as typed, even empty or unchanged; judging it is left to the rename
    // callback.
    return field->text();
}

void warningBox(QWidget *parent, const QString &message, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, parent);
    box.setInformativeText(reason);
    box.exec();
}

} // namespace

// The body is passed on untouched to the copy, and title serves only to propose a file name. False
// covers both a cancelled dialog and a failed copy; only the failure raises an alert.
bool exportNote(QWidget *parent, const QString &noteFile, const QString &title, const Seams &seams,
                const std::optional<QString> &body)
{
    const auto choose = seams.chooseFile ? seams.chooseFile : saveDialog;
    const auto alert = seams.alert ? seams.alert : warningBox;
    const std::optional<QString> destination = choose(parent, NoteExport::proposedName(title));
    // An empty path from a custom seam counts as a cancel too.
    if (!destination || destination->isEmpty())
        return false;
    try {
        NoteExport::copy(noteFile, *destination, body);
    } catch (const NoteExportError &error) {
        // Only NoteExportError is turned into an alert; any other exception passes on to the
        // caller.
        alert(parent, exportFailed.toString(), error.description());
        return false;
    }
    return true;
}

bool renameNote(QWidget *parent, const QString &currentName, const Rename &rename,
                const Seams &seams)
{
    const auto ask = seams.askName ? seams.askName : renameSheet;
    std::function<void(QWidget *, const QString &, const QString &)> alert
        = seams.alert ? seams.alert : warningBox;
    const std::optional<QString> name = ask(parent, currentName);
    if (!name || !rename)
        return false;
    // The answer may come after the window is gone. The guarded pointer then reads null, and the
    // alert gets no parent instead of a dangling one.
    QPointer<QWidget> window(parent);
    // The alert is captured by value because the caller's seams may no longer exist when the
    // answer arrives.
    rename(*name, [window, alert](const std::optional<QString> &error) {
        if (error)
            alert(window.data(), renameFailed.toString(), *error);
    });
    // True means the name was handed over, not that the rename worked: a refused name still gives
    // true, and its error reaches the user through the alert.
    return true;
}

} // namespace Quillora::NoteCommands
