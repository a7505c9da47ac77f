#pragma once

#include "Polish/PolishContext.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

namespace Quillora::Tests {

inline PolishContext englishContext()
{
    PolishContext context;
    context.profile = StyleProfile::clean();
    context.language = SpokenLanguage(QStringLiteral("en-US"));
    return context;
}

// Cuts `body` into pieces of `size` bytes, so lines and UTF-8 sequences straddle pieces.
inline QList<QByteArray> piecesOf(const QByteArray &body, int size)
{
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < body.size(); at += size)
        pieces.append(body.mid(at, size));
    return pieces;
}

} // namespace Quillora::Tests
