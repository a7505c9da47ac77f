/*
 * Puts a string from the tables on a widget through one lambda, run at once and handed to
 * onLanguageChange for later runs.
 */
#include "app/Kit/KeyedText.h"

#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace Quillora::Look {

void keyedText(QWidget *widget, QStringView key)
{
    // Only a view of the key is captured, so its characters must outlive the widget.
    const auto show = [widget, key] {
        const QString text = Strings::get(key);
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // An empty text with an accessible name marks a symbol button, so that name must be
            // set before this call.
            if (!button->text().isEmpty() || button->accessibleName().isEmpty())
                button->setText(text);
            button->setAccessibleName(text);
        } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            // A field is named by what its placeholder asks for.
            field->setPlaceholderText(text);
            field->setAccessibleName(text);
        } else {
            if (auto *label = qobject_cast<QLabel *>(widget))
                label->setText(text);
            // A name given after the first run is picked up by the next one.
            if (!widget->accessibleName().isEmpty())
                widget->setAccessibleName(text);
        }
    };
    show();
    onLanguageChange(widget, show);
}

} // namespace Quillora::Look
