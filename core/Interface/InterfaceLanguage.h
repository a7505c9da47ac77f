#pragma once

#include "Interface/InterfaceLocale.h"

#include <QtCore/QObject>

namespace Quillora {

// The interface language of one application: the account's at launch, then the user's choice.
// The composition root owns it and hands it to whoever changes it; it dresses the application
// object with the language (Strings::use), which every lookup without a language of its own
// reads. Main thread.
class InterfaceLanguage final : public QObject {
    Q_OBJECT
public:
    // Dresses the application with `locale` at once.
    explicit InterfaceLanguage(InterfaceLocale locale = InterfaceLocale::English,
                               QObject *parent = nullptr);

    InterfaceLocale locale() const { return m_locale; }
    // Emits localeChanged only when the language changes.
    void setLocale(InterfaceLocale locale);

Q_SIGNALS:
    void localeChanged(InterfaceLocale locale);

private:
    InterfaceLocale m_locale;
};

} // namespace Quillora
