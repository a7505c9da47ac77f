#pragma once

// The numbers of ordered lists after an edit: the items of one list count on from its first
// number, so an item put in, pasted in, joined or taken out renumbers the items after it, and the
// items nested in them carry their new numbers. An item the user numbered himself where it does
// not follow the item before it ("7." under "2.") starts a list of its own and keeps its number,
// as it does when the note is read from its file.

#include "Editor/NoteDocument.h"

namespace Quillora::ListNumbering {

// An edit of a document: its blocks [first, first + oldCount) became `made`.
struct Change final {
    qsizetype first = 0;
    qsizetype oldCount = 0;
    QList<Block> made;
};

// `change` with the numbers of its blocks made to count on, widened over the blocks after it
// whose numbers it changes (those blocks put in `made` renumbered, `oldCount` grown by as many).
// An edit that leaves every block's list place as it was comes back unchanged.
Change countingOn(const NoteDocument &before, Change change);

// `after`, an edit of `before`, with its list numbers counted on (the edit found by the blocks
// the two have in common at either end).
NoteDocument countingOn(const NoteDocument &before, const NoteDocument &after);

} // namespace Quillora::ListNumbering
