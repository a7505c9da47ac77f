#pragma once

// Writes styled runs as CommonMark/GFM inline text: emphasis, strong emphasis, strikethrough,
// code spans, links and backslash escapes.

#include "Editor/NoteDocument.h"

#include <QtCore/QStringList>

namespace Quillora::InlineWriter {

// Moves edge whitespace out of styled spans, so that no marker sits next to a space.
InlineRuns canonicalise(const InlineRuns &runs);
InlineRuns canonicalise(const InlineRuns &runs, InlineStyle applied);

struct Hoisted {
    InlineRuns leading;
    InlineRuns core;
    InlineRuns trailing;
};
Hoisted hoistingEdgeWhitespace(const InlineRuns &runs, InlineStyle applied);

// Italic is written with "_" unless the caller asks for "*" (an underscore cannot open or close
// emphasis inside a word).
enum class ItalicMarker { underscore, asterisk };

QString serialise(const InlineRuns &runs, bool escaping,
                  ItalicMarker italic = ItalicMarker::underscore);
QString span(const InlineRuns &runs, InlineStyle applied, bool escaping,
             ItalicMarker italic = ItalicMarker::underscore);
QString inlineCode(const QString &text);
QString escape(const QString &text);
QString destination(const QString &link);

// The text split at U+2028, empty pieces kept.
QStringList lines(const QString &text);
// Protects a line start that would otherwise read as a list marker or setext underline.
QString escapingLeadingBlockMarker(const QString &line);

} // namespace Quillora::InlineWriter
