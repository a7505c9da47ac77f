/*
 * Asks Qt which widget of this process has the keyboard focus and classifies it by its type and
 * echo mode.
 */
#include "app/Wiring/OwnFocusedField.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace Quillora::OwnFocusedField {

SecureFieldProbe::Answer answer()
{
    const QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return SecureFieldProbe::Answer::unreadable;
    if (const auto *line = qobject_cast<const QLineEdit *>(focused)) {
        // NoEcho and PasswordEchoOnEdit count as secure too, not Password alone.
        if (line->echoMode() != QLineEdit::Normal)
            return SecureFieldProbe::Answer::secure;
    }
    return SecureFieldProbe::Answer::ordinary;
}

} // namespace Quillora::OwnFocusedField
