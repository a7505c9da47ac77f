/*
 * Two independent switches turn a room or a settings page into the namespace-qualified name of a
 * class, in the form QMetaObject::className() reports. The names are plain text, so the compiler
 * does not check them against the classes: renaming a view means changing its string here too.
 */
#pragma once

// The class of the view the registries make for each room and each settings page, so a test can
// tell a real view from anything standing in for one.

#include "Shell/Room.h"
#include "Shell/SettingsPage.h"

#include <QtCore/QByteArray>

namespace Quillora::Tests {

inline QByteArray roomViewClass(Room room)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a room added without a name.
    switch (room) {
    case Room::home:
        return "Quillora::HomeRoom";
    case Room::notes:
        return "Quillora::NotebookRoom";
    case Room::history:
        return "Quillora::HistoryRoom";
    case Room::dictionary:
        return "Quillora::DictionaryRoom";
    case Room::snippets:
        return "Quillora::SnippetsRoom";
    case Room::style:
        return "Quillora::StyleRoom";
    case Room::settings:
        return "Quillora::SettingsRoomView";
    }
    // Reached only by a value that matches no case; the result is then an empty array.
    return {};
}

inline QByteArray pageViewClass(SettingsPage page)
{
    switch (page) {
    case SettingsPage::connectors:
        // The endings vary, SettingsView here and SettingsPage for keys, so a name cannot be built
        // from the enumerator.
        return "Quillora::ConnectorsSettingsView";
    case SettingsPage::sound:
        return "Quillora::SoundSettingsView";
    case SettingsPage::keys:
        return "Quillora::KeysSettingsPage";
    case SettingsPage::language:
        return "Quillora::LanguagesSettingsPage";
    case SettingsPage::voiceCommands:
        return "Quillora::VoiceCommandsSettingsPage";
    case SettingsPage::notes:
        return "Quillora::NotesSettingsPage";
    case SettingsPage::history:
        return "Quillora::HistorySettingsPage";
    case SettingsPage::privacy:
        return "Quillora::PrivacySettingsPage";
    case SettingsPage::permissions:
        return "Quillora::PermissionsSettingsPage";
    case SettingsPage::about:
        return "Quillora::AboutSettingsPage";
    case SettingsPage::account:
        return "Quillora::AccountSettingsPage";
    case SettingsPage::dataAndPrivacy:
        return "Quillora::DataAndPrivacySettingsPage";
    }
    return {};
}

} // namespace Quillora::Tests
