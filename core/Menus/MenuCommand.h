#pragma once

#include "Base/EnumNames.h"

#include <QtCore/QString>

namespace Quillora {

// What a menu entry asks of the window, its room or the focused widget. Handlers are keyed by
// it, so a command nobody can name is a compiler error rather than an entry that silently does
// nothing. Its name (the table below) is only for diagnostics and the menu's object names.
enum class MenuCommand {
    // Quillora
    orderFrontStandardAboutPanel,
    checkForUpdates,
    openSettingsFromMenu,
    hide,
    hideOtherApplications,
    unhideAllApplications,
    terminate,
    // File
    newNote,
    openNoteQuickly,
    renameNote,
    duplicateNote,
    togglePinnedNote,
    performClose,
    moveNoteToTrash,
    revealNoteInFileManager,
    exportNote,
    showNotesFolder,
    // Edit
    undo,
    redo,
    cut,
    copy,
    paste,
    pasteAsPlainText,
    deleteSelection,
    selectAll,
    showFindInterface,
    nextMatch,
    previousMatch,
    setSearchString,
    centerSelectionInVisibleArea,
    searchAllNotes,
    sendSelectionToLastApp,
    addSelectionToDictionary,
    makeSnippetFromSelection,
    orderFrontCharacterPalette,
    // Format
    toggleBoldface,
    toggleItalics,
    toggleInlineCode,
    setBlockLevelTitle,
    setBlockLevelSection,
    setBlockLevelSubsection,
    setBlockLevelBody,
    toggleBulletedList,
    toggleNumberedList,
    toggleBlockQuote,
    toggleCodeBlock,
    addLink,
    removeLink,
    // View
    goHome,
    goNotes,
    goHistory,
    goDictionary,
    goSnippets,
    goStyle,
    increaseDocumentTextSize,
    decreaseDocumentTextSize,
    resetDocumentTextSize,
    goToNextNote,
    goToPreviousNote,
    toggleFullScreen,
    // Window
    performMiniaturize,
    performZoom,
    bringWindowForward,
    arrangeInFront,
    // Sent by no menu entry: the pill's notebook end asks the notes room for the end of the
    // open page through the same chain.
    openLastNoteForWriting,
};

namespace MenuCommands {

// The action message each command is known by; the four find entries each name what they ask
// of the find bar.
inline constexpr auto names = enumNames<MenuCommand>({
    { MenuCommand::orderFrontStandardAboutPanel, u"orderFrontStandardAboutPanel:" },
    { MenuCommand::checkForUpdates, u"checkForUpdates:" },
    { MenuCommand::openSettingsFromMenu, u"openSettingsFromMenu:" },
    { MenuCommand::hide, u"hide:" },
    { MenuCommand::hideOtherApplications, u"hideOtherApplications:" },
    { MenuCommand::unhideAllApplications, u"unhideAllApplications:" },
    { MenuCommand::terminate, u"terminate:" },
    { MenuCommand::newNote, u"newNote:" },
    { MenuCommand::openNoteQuickly, u"openNoteQuickly:" },
    { MenuCommand::renameNote, u"renameNote:" },
    { MenuCommand::duplicateNote, u"duplicateNote:" },
    { MenuCommand::togglePinnedNote, u"togglePinnedNote:" },
    { MenuCommand::performClose, u"performClose:" },
    { MenuCommand::moveNoteToTrash, u"moveNoteToTrash:" },
    { MenuCommand::revealNoteInFileManager, u"revealNoteInFileManager:" },
    { MenuCommand::exportNote, u"exportNote:" },
    { MenuCommand::showNotesFolder, u"showNotesFolder:" },
    { MenuCommand::undo, u"undo:" },
    { MenuCommand::redo, u"redo:" },
    { MenuCommand::cut, u"cut:" },
    { MenuCommand::copy, u"copy:" },
    { MenuCommand::paste, u"paste:" },
    { MenuCommand::pasteAsPlainText, u"pasteAsPlainText:" },
    { MenuCommand::deleteSelection, u"delete:" },
    { MenuCommand::selectAll, u"selectAll:" },
    { MenuCommand::showFindInterface, u"showFindInterface:" },
    { MenuCommand::nextMatch, u"findNext:" },
    { MenuCommand::previousMatch, u"findPrevious:" },
    { MenuCommand::setSearchString, u"useSelectionForFind:" },
    { MenuCommand::centerSelectionInVisibleArea, u"centerSelectionInVisibleArea:" },
    { MenuCommand::searchAllNotes, u"searchAllNotes:" },
    { MenuCommand::sendSelectionToLastApp, u"sendSelectionToLastApp:" },
    { MenuCommand::addSelectionToDictionary, u"addSelectionToDictionary:" },
    { MenuCommand::makeSnippetFromSelection, u"makeSnippetFromSelection:" },
    { MenuCommand::orderFrontCharacterPalette, u"orderFrontCharacterPalette:" },
    { MenuCommand::toggleBoldface, u"toggleBoldface:" },
    { MenuCommand::toggleItalics, u"toggleItalics:" },
    { MenuCommand::toggleInlineCode, u"toggleInlineCode:" },
    { MenuCommand::setBlockLevelTitle, u"setBlockLevelTitle:" },
    { MenuCommand::setBlockLevelSection, u"setBlockLevelSection:" },
    { MenuCommand::setBlockLevelSubsection, u"setBlockLevelSubsection:" },
    { MenuCommand::setBlockLevelBody, u"setBlockLevelBody:" },
    { MenuCommand::toggleBulletedList, u"toggleBulletedList:" },
    { MenuCommand::toggleNumberedList, u"toggleNumberedList:" },
    { MenuCommand::toggleBlockQuote, u"toggleBlockQuote:" },
    { MenuCommand::toggleCodeBlock, u"toggleCodeBlock:" },
    { MenuCommand::addLink, u"addLink:" },
    { MenuCommand::removeLink, u"removeLink:" },
    { MenuCommand::goHome, u"goHome:" },
    { MenuCommand::goNotes, u"goNotes:" },
    { MenuCommand::goHistory, u"goHistory:" },
    { MenuCommand::goDictionary, u"goDictionary:" },
    { MenuCommand::goSnippets, u"goSnippets:" },
    { MenuCommand::goStyle, u"goStyle:" },
    { MenuCommand::increaseDocumentTextSize, u"increaseDocumentTextSize:" },
    { MenuCommand::decreaseDocumentTextSize, u"decreaseDocumentTextSize:" },
    { MenuCommand::resetDocumentTextSize, u"resetDocumentTextSize:" },
    { MenuCommand::goToNextNote, u"goToNextNote:" },
    { MenuCommand::goToPreviousNote, u"goToPreviousNote:" },
    { MenuCommand::toggleFullScreen, u"toggleFullScreen:" },
    { MenuCommand::performMiniaturize, u"performMiniaturize:" },
    { MenuCommand::performZoom, u"performZoom:" },
    { MenuCommand::bringWindowForward, u"bringWindowForward:" },
    { MenuCommand::arrangeInFront, u"arrangeInFront:" },
    { MenuCommand::openLastNoteForWriting, u"openLastNoteForWriting" },
});
static_assert(names.isOneToOne());
static_assert(names.entries().size() == std::size_t(MenuCommand::openLastNoteForWriting) + 1,
              "every command has a name");

// The name of `command`, for diagnostics and object names ("newNote:").
inline QString name(MenuCommand command)
{
    return names.name(command);
}

// The action message a menu entry sends: the name up to and including its colon.
inline QString message(MenuCommand command)
{
    const QString full = name(command);
    const qsizetype colon = full.indexOf(u':');
    return colon < 0 ? full : full.left(colon + 1);
}

} // namespace MenuCommands

} // namespace Quillora
