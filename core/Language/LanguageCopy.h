#pragma once

// The texts of the languages page and the tray's language menu that have variable parts, as pure
// functions, and the page's fixed texts. English only: these are not translated.

#include "Language/AutoLanguage.h"
#include "Language/LanguagesModel.h"
#include "Language/SpokenLanguage.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora::LanguageCopy {

inline const QString heading = QStringLiteral("Languages");
inline const QString listenIn = QStringLiteral("Listen in");
inline const QString writeIn = QStringLiteral("Write in");
inline const QString autoOption = QStringLiteral("Auto");
inline const QString sameAsSpoken = QStringLiteral("Same as spoken");
inline const QString autoUses = QStringLiteral(
    "Auto uses the language you last dictated into the app in front of you. The pill names it "
    "before you speak, so a wrong one costs a glance rather than a sentence.");
inline const QString checking
    = QStringLiteral("Checking which languages this computer can hear\u2026");
inline const QString titlePinned = QStringLiteral("The languages you speak");
inline const QString titleAuto = QStringLiteral("Auto chooses between these");
inline const QString footer
    = QStringLiteral("Only languages this computer already has can be ticked. Search to find any "
                     "other, and get it from its row.");
inline const QString getIt = QStringLiteral("Get it");
inline const QString gettingIt = QStringLiteral("Getting it");
inline const QString tryAgain = QStringLiteral("Try again");
inline const QString unavailable = QStringLiteral("Unavailable");
inline const QString menuMore = QStringLiteral("Languages\u2026");

// Nothing below two ticked languages; else why Auto remembers rather than listening for all.
std::optional<QString> autoCost(qsizetype candidateCount);
// "In an app you have not dictated into before, Auto starts with <name>." and the reason's
// sentence, when it has one.
QString autoStartsWith(const ResolvedLanguage &resolved);
QString nothingChosen(const SpokenLanguage &system, bool isReady);
QString pinnedNotReady(const SpokenLanguage &language);
QString findPlaceholder(qsizetype total);
// A row's second line.
QString detail(LanguageAvailability availability, const SpokenLanguage &language,
               const std::optional<SpokenLanguage> &sibling);
QString translationCaveat(const QString &displayName);
QString writeError(const QString &error);
// The find text without the spaces and tabs around it (line breaks stay).
QString trimmedQuery(const QString &query);
// "No language matches “<text>”." for a find text, trimmed as above.
QString noMatch(const QString &query);

// The tray's language submenu: its title and the Auto item's.
QString menuTitle(const ResolvedLanguage &resolved);
QString menuAuto(const ResolvedLanguage &whatAutoPicks);

} // namespace Quillora::LanguageCopy
