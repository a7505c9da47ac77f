/*
 * Keeps the chosen locale and passes it to Strings at construction and on each real change, before
 * localeChanged goes out, so that slots already look up the new language.
 */
#include "Interface/InterfaceLanguage.h"

#include "Interface/Strings.h"

namespace Quillora {

InterfaceLanguage::InterfaceLanguage(InterfaceLocale locale, QObject *parent)
    : QObject(parent)
    , m_locale(locale)
{
    Strings::use(m_locale);
}

void InterfaceLanguage::setLocale(InterfaceLocale locale)
{
    if (locale == m_locale)
        return;
    m_locale = locale;
    Strings::use(m_locale);
    Q_EMIT localeChanged(m_locale);
}

} // namespace Quillora

#include "moc_InterfaceLanguage.cpp"
