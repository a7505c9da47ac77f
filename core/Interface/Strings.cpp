/*
 * Finds interface text by key in per-language maps and keeps the current language as a property on
 * the application object. A lookup reads the language, gets that language's map from catalogue(),
 * which builds it from the string rows on first use, and falls back to the English map on a miss.
 * Changing the language goes through use(), which stores the property and then tells the
 * application.
 */
#include "Interface/Strings.h"

#include "Interface/Tables/StringTables.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>

#include <array>
#include <mutex>

namespace Quillora {

namespace Internal {

std::span<const StringRow> stringRows(InterfaceLocale locale)
{
    switch (locale) {
    case InterfaceLocale::English:
        return englishRows();
    case InterfaceLocale::German:
        return germanRows();
    case InterfaceLocale::Spanish:
        return spanishRows();
    case InterfaceLocale::Portuguese:
        return portugueseRows();
    case InterfaceLocale::Danish:
        return danishRows();
    case InterfaceLocale::French:
        return frenchRows();
    case InterfaceLocale::Italian:
        return italianRows();
    case InterfaceLocale::Norwegian:
        return norwegianRows();
    case InterfaceLocale::Dutch:
        return dutchRows();
    case InterfaceLocale::Polish:
        return polishRows();
    case InterfaceLocale::Russian:
        return russianRows();
    case InterfaceLocale::Swedish:
        return swedishRows();
    case InterfaceLocale::Ukrainian:
        return ukrainianRows();
    }
    return englishRows();
}

} // namespace Internal

namespace {

// The application's language, as the application object carries it.
constexpr const char *localeProperty = "quilloraInterfaceLocale";

// Must cover every enum value, since catalogue() indexes its arrays by the locale. Adding a
// language means raising this too.
constexpr std::size_t localeCount = 13;

QHash<QString, QString> buildMap(InterfaceLocale locale)
{
    QHash<QString, QString> map;
    for (const auto &row : Internal::stringRows(locale)) {
        // The lengths are passed explicitly, so the rows need no terminator. If a key occurs
        // twice, the later row replaces the earlier.
        map.insert(QString::fromUtf16(row.key.data(), qsizetype(row.key.size())),
                   QString::fromUtf16(row.text.data(), qsizetype(row.text.size())));
    }
    return map;
}

} // namespace

InterfaceLocale Strings::current()
{
    const QCoreApplication *application = QCoreApplication::instance();
    const QVariant stored = application ? application->property(localeProperty) : QVariant();
    return stored.isValid() ? InterfaceLocale(stored.toInt()) : InterfaceLocale::English;
}

void Strings::use(InterfaceLocale locale)
{
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application nothing is stored. current() reports English when nothing is set, so
    // choosing English first stops here as well.
    if (!application || current() == locale)
        return;
    // The property has to be set before the event goes out, because handlers that fetch their
    // texts again read it through current().
    application->setProperty(localeProperty, int(locale));
    // The application hands the change to its windows in posted events: they get it now.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(application, &change);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

const QHash<QString, QString> &Strings::catalogue(InterfaceLocale locale)
{
    // One map per language, each built once on its first lookup and never changed afterwards.
    static std::array<std::once_flag, localeCount> once;
    static std::array<QHash<QString, QString>, localeCount> maps;
    const auto index = static_cast<std::size_t>(locale);
    // Threads asking for the same language at once wait here until the map is complete. After that
    // it is only read, so no further lock is needed.
    std::call_once(once[index], [&] { maps[index] = buildMap(locale); });
    return maps[index];
}

QString Strings::get(QStringView key, InterfaceLocale locale)
{
    const QString k = key.toString();
    const auto &map = catalogue(locale);
    if (const auto it = map.constFind(k); it != map.constEnd())
        return *it;
    const auto &english = catalogue(InterfaceLocale::English);
    if (const auto it = english.constFind(k); it != english.constEnd())
        return *it;
    return k;
}

QString Strings::get(QStringView key)
{
    return get(key, current());
}

QString Strings::format(QStringView key, const QList<FormatArg> &args)
{
    return formatText(get(key), args);
}

QString Strings::forErrorCode(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return get(Key::errorGeneric);
    // The code "timeout" becomes the key "error.timeout". The search is written out here because
    // get() would return that raw key on a miss, and the user should see the generic text instead.
    const QString key = Key::errorPrefix.toString() + *code;
    const auto &map = catalogue(current());
    if (const auto it = map.constFind(key); it != map.constEnd())
        return *it;
    const auto &english = catalogue(InterfaceLocale::English);
    if (const auto it = english.constFind(key); it != english.constEnd())
        return *it;
    return get(Key::errorGeneric, current());
}

} // namespace Quillora
