#pragma once

// A long paragraph (a pasted log of megabytes) held as pieces: the page edits, lays out and
// checks one piece of a few thousand characters where it would otherwise go over the whole
// paragraph at every key. The first piece keeps the paragraph's identity and what it was read
// as; each piece after it is a body paragraph marked as a piece of the one before. Joined back,
// the pieces are the paragraph again, so what is written is what the paragraph holds, byte for
// byte when it holds what was read.

#include "Editor/NoteDocument.h"

#include <utility>

namespace Quillora::ParagraphPieces {

// About the characters (UTF-16 units) a piece holds: a piece ends after the first space from
// here on, so a word never straddles two pieces. A key lays out its piece's text again, so a
// piece is a few screen lines' worth, not more.
inline constexpr qsizetype pieceCharacters = 256;
// A paragraph is held as pieces only from this many characters on: the pasted logs and dumps a
// key would otherwise stall on. Every paragraph a person writes stays one block of the page, so
// formatting it, reading it aloud and selecting it treat it whole.
inline constexpr qsizetype piecedFrom = 16 * 1024;

// The document with each body paragraph longer than `from` (and twice `size`) held as pieces,
// and each piece of one grown past twice `size` cut again. A document without such a paragraph
// is given back as it is.
NoteDocument pieced(NoteDocument document, qsizetype size = pieceCharacters,
                    qsizetype from = piecedFrom);
// The document with every piece joined to the paragraph it continues. A piece that no longer
// follows a body paragraph of its kind stands as a paragraph of its own.
NoteDocument joined(const NoteDocument &document);
// Whether any block of `document` is a piece.
bool isPieced(const NoteDocument &document);
// Whether block `index` is continued by a piece, or continues the block before it, that is:
// whether the two are one paragraph.
bool joinsNext(const NoteDocument &document, qsizetype index);
bool joinsPrevious(const NoteDocument &document, qsizetype index);
// Whether `piece` would go on from `before` as one paragraph (both body paragraphs, `piece` a
// piece), and whether a word would run across that join (`before` does not end with a space).
bool joins(const Block &before, const Block &piece);
bool wordAcross(const Block &before);
// `position` counted into its block's paragraph as `document` holds it: an offset past the end
// of its block goes on into the pieces after it (a place in a paragraph that was just cut).
DocumentPosition located(const NoteDocument &document, DocumentPosition position);

// The document with the paragraphs that `range` touches joined back into one block each, the
// other pieces left as they are, and `range` counted in the joined paragraphs: what a command
// that acts on whole paragraphs sees. The document as it is when the range touches no piece.
std::pair<NoteDocument, DocumentRange> joinedAround(const NoteDocument &document,
                                                    const DocumentRange &range);

} // namespace Quillora::ParagraphPieces
