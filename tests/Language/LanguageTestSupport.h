/*
 * Builds SpokenLanguage values from plain tags for the language tests; langs keeps the order given
 * and any repeats.
 */
#pragma once

#include "Language/SpokenLanguage.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace Quillora::Tests {

inline SpokenLanguage lang(const QString &tag)
{
    return SpokenLanguage(tag);
}

inline QList<SpokenLanguage> langs(const QStringList &tags)
{
    QList<SpokenLanguage> result;
    for (const QString &tag : tags)
        result.append(SpokenLanguage(tag));
    return result;
}

} // namespace Quillora::Tests
