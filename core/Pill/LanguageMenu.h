#pragma once

#include "Language/SpokenLanguage.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// What the pill's language chip and menu need to know of the spoken-language settings: the
// selection (none means Auto), the ticked candidates, the output language (none writes in the
// spoken one), the languages offered in the menu and the language Auto would pick now.
struct PillLanguages {
    std::optional<SpokenLanguage> selection;
    QList<SpokenLanguage> candidates;
    std::optional<SpokenLanguage> output;
    QList<SpokenLanguage> pinnable;
    QList<SpokenLanguage> writable;
    SpokenLanguage autoLanguage;
};

// One entry of the language menu.
struct LanguageMenuItem {
    enum class Kind { pickAuto, pickLanguage, pickOutput, heading, separator };
    Kind kind = Kind::separator;
    QString title;
    QString identifier; // the language to pick; empty for "Same as spoken"
    bool checked = false;
    bool enabled = true;

    bool operator==(const LanguageMenuItem &other) const = default;
};

namespace LanguageMenu {

// The chip's label: the pinned language's chip, or "AUTO"; a different output language shows as
// "→" and its own chip instead.
QString chip(const PillLanguages &languages);

// Auto, the pinnable languages, then the "Write in" choices.
QList<LanguageMenuItem> items(const PillLanguages &languages);

// Two selections are the same when both are Auto or both pin equal languages.
bool sameSelection(const std::optional<SpokenLanguage> &a, const std::optional<SpokenLanguage> &b);

// The output language an identifier picks: none for the empty identifier or one that is not
// among the writable languages.
std::optional<SpokenLanguage> outputFor(const QString &identifier, const PillLanguages &languages);

} // namespace LanguageMenu

} // namespace Quillora
