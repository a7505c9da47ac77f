#pragma once

// Small pieces several editor tests build their documents from.

#include "Editor/NoteDocument.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace Quillora::Tests {

// The line separator a soft line break puts inside a block, as text.
inline const QString ls = QString(QChar(lineSeparator));

// A document holding these blocks.
inline NoteDocument documentOf(QList<Block> blocks)
{
    NoteDocument document;
    document.blocks = std::move(blocks);
    return document;
}

} // namespace Quillora::Tests
