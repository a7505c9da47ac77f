/*
 * Declares the keys of the interface texts and the functions that turn a key into text. A caller
 * passes a Key constant to get() or format(), or a plain error code to forErrorCode(), and
 * receives an ordinary string. That string does not follow a later change of language, so whoever
 * shows it has to fetch it again on QEvent::LanguageChange. The overloads without a locale depend
 * on what use() last stored on the application object; get() with a locale and catalogue() do not.
 */
#pragma once

#include "Base/Format.h"
#include "Interface/InterfaceLocale.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The interface-language layer: the key-to-text tables of the 13 languages, falling back to
// English and then to the key itself, and the language the application object wears (given by
// its owner, InterfaceLanguage). Lookups with a language of their own may run on any thread; the
// application's language is read and set on the main thread.
class Strings final {
public:
    // There is nothing to construct: the members are static, and the language lives on the
    // application object.
    Strings() = delete;

    // Each constant is a view of a literal, so it costs no allocation and stays valid for the
    // whole run. The literal, not the C++ name, is what gets looked up, and it must match a table
    // row character for character. If neither the chosen language nor English has the row, the key
    // itself appears on screen, so a changed literal has to be changed in the tables as well.
    struct Key {
        static constexpr QStringView appTagline = u"app.tagline";
        static constexpr QStringView stateListening = u"state.listening";
        static constexpr QStringView stateTranscribing = u"state.transcribing";
        static constexpr QStringView statePolishing = u"state.polishing";
        static constexpr QStringView stateFailed = u"state.failed";
        static constexpr QStringView refusedSecureField = u"refused.secure_field";
        static constexpr QStringView refusedExcludedApp = u"refused.excluded_app";
        static constexpr QStringView refusedAlreadyRunning = u"refused.already_running";
        static constexpr QStringView roomHome = u"room.home";
        static constexpr QStringView roomNotes = u"room.notes";
        static constexpr QStringView roomHistory = u"room.history";
        static constexpr QStringView roomSettings = u"room.settings";
        // This key and noticeSignIn are separate rows, "action.sign_in" and "notice.sign_in", so
        // changing the text of one leaves the other as it was.
        static constexpr QStringView signIn = u"action.sign_in";
        static constexpr QStringView signOut = u"action.sign_out";
        static constexpr QStringView createAccount = u"action.create_account";
        static constexpr QStringView settingsInterfaceLanguage = u"settings.interface_language";
        static constexpr QStringView settingsInterfaceLanguageNote
            = u"settings.interface_language_note";
        static constexpr QStringView notSignedIn = u"account.not_signed_in";
        static constexpr QStringView unreachable = u"account.unreachable";
        static constexpr QStringView hudMicrophone = u"hud.microphone";
        static constexpr QStringView hudNotebook = u"hud.notebook";
        static constexpr QStringView hudNotebookHint = u"hud.notebook_hint";
        static constexpr QStringView hudLanguage = u"hud.language";
        static constexpr QStringView hudLanguageHint = u"hud.language_hint";
        static constexpr QStringView hudSettings = u"hud.settings";
        static constexpr QStringView hudStateIdle = u"hud.state_idle";
        // Separate from stateListening: "hud.state_listening" and "state.listening" are two rows
        // and may carry different texts. The same holds for the polishing pair.
        static constexpr QStringView hudStateListening = u"hud.state_listening";
        static constexpr QStringView hudStateHandsFree = u"hud.state_hands_free";
        static constexpr QStringView hudStatePolishing = u"hud.state_polishing";
        static constexpr QStringView hudStateNoSignal = u"hud.state_no_signal";
        static constexpr QStringView hudStateAccessNeeded = u"hud.state_access_needed";
        static constexpr QStringView hudStateError = u"hud.state_error";
        static constexpr QStringView noticeCommandPressed = u"notice.command_pressed";
        static constexpr QStringView noticeSnippetReplaced = u"notice.snippet_replaced";
        static constexpr QStringView noticeCaptureRedirected = u"notice.capture_redirected";
        static constexpr QStringView noticeRecordingKept = u"notice.recording_kept";
        static constexpr QStringView noticeNothingTyped = u"notice.nothing_typed";
        static constexpr QStringView noticeSignIn = u"notice.sign_in";
        static constexpr QStringView noticeServiceFailed = u"notice.service_failed";
        static constexpr QStringView noticeUnpolished = u"notice.unpolished";
        static constexpr QStringView noticeUnpolishedServiceFailed
            = u"notice.unpolished_service_failed";
        static constexpr QStringView noticeRetriedLanded = u"notice.retried_landed";
        static constexpr QStringView noticeRetriedLandedMany = u"notice.retried_landed_many";
        static constexpr QStringView tryAgain = u"action.try_again";
        static constexpr QStringView noticeSignInUnsaved = u"notice.sign_in_unsaved";
        static constexpr QStringView noticeHistoryUnkept = u"notice.history_unkept";
        // The C++ name and the key differ slightly here, so search the tables for the literal
        // rather than for the constant's name.
        static constexpr QStringView noticeHistoryUnkeptOnClipboard
            = u"notice.history_unkept_clipboard";
        static constexpr QStringView historyKeptRecordings = u"history.kept_recordings";
        static constexpr QStringView homeHeroOverline = u"home.hero_overline";
        static constexpr QStringView homeHeroHeadline = u"home.hero_headline";
        static constexpr QStringView homeHeroHeadlineItalic = u"home.hero_headline_italic";
        static constexpr QStringView homeHeroBody = u"home.hero_body";
        static constexpr QStringView usageSectionTitle = u"usage.section_title";
        static constexpr QStringView usageEmpty = u"usage.empty";
        static constexpr QStringView usageFootnote = u"usage.footnote";
        static constexpr QStringView usageWords = u"usage.words";
        static constexpr QStringView usageDay = u"usage.day";
        static constexpr QStringView usageDays = u"usage.days";
        static constexpr QStringView usageSaved = u"usage.saved";
        static constexpr QStringView usageWordsAMinute = u"usage.words_a_minute";
        static constexpr QStringView usageFieldCaption = u"usage.field_caption";
        // The same line on the day of installing, when the count of days is one.
        static constexpr QStringView usageFieldCaptionFirstDay = u"usage.field_caption_first_day";
        static constexpr QStringView usageLegendNothing = u"usage.legend_nothing";
        static constexpr QStringView usageLegendBusiest = u"usage.legend_busiest";
        static constexpr QStringView historySearchPlaceholder = u"history.search_placeholder";
        static constexpr QStringView historyNoMatches = u"history.no_matches";
        static constexpr QStringView historyUnreadable = u"history.unreadable";
        static constexpr QStringView historyStartANewOne = u"history.start_a_new_one";
        static constexpr QStringView cancel = u"action.cancel";
        static constexpr QStringView reset = u"action.reset";
        static constexpr QStringView undo = u"action.undo";
        static constexpr QStringView dismiss = u"action.dismiss";
        static constexpr QStringView clear = u"action.clear";
        static constexpr QStringView clearSearch = u"action.clear_search";
        static constexpr QStringView showInFinder = u"action.show_in_finder";
        static constexpr QStringView deleteEverything = u"action.delete_everything";
        static constexpr QStringView deleteEverythingConfirm = u"action.delete_everything_confirm";
        static constexpr QStringView newNote = u"action.new_note";
        // Not a complete key. forErrorCode() appends the code to it, so the trailing dot is
        // needed: "error." and "timeout" make "error.timeout". Rows for single error codes
        // therefore need no constant of their own, and a search for constants will not show that
        // they are used.
        static constexpr QStringView errorPrefix = u"error.";
        // The last resort of forErrorCode(). Keep this row at least in English, otherwise an
        // unknown code would show the text "error.generic". Because it starts with the error
        // prefix, the code "generic" leads to the same row.
        static constexpr QStringView errorGeneric = u"error.generic";
        static constexpr QStringView notesSearch = u"notes.search";
        static constexpr QStringView notesOpenNote = u"notes.open_note";
        static constexpr QStringView notesUntitled = u"notes.untitled";
        static constexpr QStringView notesNoMatch = u"notes.no_match";
        static constexpr QStringView notesStartWriting = u"notes.start_writing";
        static constexpr QStringView notesNothingWritten = u"notes.nothing_written";
        static constexpr QStringView notesNotSetUp = u"notes.not_set_up";
        static constexpr QStringView notesHold = u"notes.hold";
        static constexpr QStringView notesAndTalk = u"notes.and_talk";
        static constexpr QStringView notesSetUp = u"notes.set_up";
        static constexpr QStringView notesSelectToFormat = u"notes.select_to_format";
        static constexpr QStringView notesMoreActions = u"notes.more_actions";
        static constexpr QStringView notesIndexing = u"notes.indexing";
        // Easily confused with notesShowFolderAction, which is the separate row
        // "notes.action_show_folder".
        static constexpr QStringView notesShowFolder = u"notes.show_folder";
        static constexpr QStringView notesNoticeSaveFailed = u"notes.notice_save_failed";
        static constexpr QStringView notesNoticeStillInOne = u"notes.notice_still_in_one";
        static constexpr QStringView notesNoticeStillInMany = u"notes.notice_still_in_many";
        static constexpr QStringView notesNoticeTrashed = u"notes.notice_trashed";
        // The variant with a reason below is a row of its own, not this text with something added,
        // so a change of wording has to be made in both.
        static constexpr QStringView notesNoticeTrashFailed = u"notes.notice_trash_failed";
        static constexpr QStringView notesNoticeTrashFailedReason
            = u"notes.notice_trash_failed_reason";
        static constexpr QStringView notesConfirmDeleteMany = u"notes.confirm_delete_many";
        static constexpr QStringView notesNoticeChangedOnDisk = u"notes.notice_changed_on_disk";
        static constexpr QStringView notesNoticeDeletedWithEdits
            = u"notes.notice_deleted_with_edits";
        static constexpr QStringView notesNoticeFolderMissing = u"notes.notice_folder_missing";
        static constexpr QStringView notesShowFolderAction = u"notes.action_show_folder";
        static constexpr QStringView notesReload = u"notes.action_reload";
        static constexpr QStringView notesKeepMine = u"notes.action_keep_mine";
        static constexpr QStringView notesSaveAgain = u"notes.action_save_again";
        static constexpr QStringView notesDiscard = u"notes.action_discard";
        static constexpr QStringView notesChooseFolder = u"notes.action_choose_folder";
        static constexpr QStringView notesTypeHere = u"notes.type_here";
        static constexpr QStringView formatBar = u"format.bar";
        static constexpr QStringView formatTitle = u"format.title";
        static constexpr QStringView formatSection = u"format.section";
        static constexpr QStringView formatBody = u"format.body";
        static constexpr QStringView formatBold = u"format.bold";
        static constexpr QStringView formatItalic = u"format.italic";
        static constexpr QStringView formatBulletedList = u"format.bulleted_list";
        static constexpr QStringView formatLink = u"format.link";
        static constexpr QStringView formatSendTo = u"format.send_to";
    };

    // The name of the change notification, for diagnostics and bridges.
    static constexpr QStringView didChangeName = u"QuilloraInterfaceLocaleDidChange";

    // The language of the application object; English without one or before it wears any.
    static InterfaceLocale current();
    // Dresses the application object with `locale`; when it differs, every window hears of it
    // at once (QEvent::LanguageChange). Only the language's owner calls this.
    static void use(InterfaceLocale locale);

    // Reads the language through current() on each call, so it belongs on the main thread. After a
    // switch the next call already returns the new language.
    static QString get(QStringView key);
    // Looks in the map of `locale`, then in English, then returns the key. A row missing from the
    // German table therefore shows the English text, and a key that English lacks too comes back
    // unchanged, for example "app.tagline". The result is never an error, so a missing row is only
    // noticed by what appears on screen. The application object is not touched, which lets this
    // overload run on other threads.
    static QString get(QStringView key, InterfaceLocale locale);
    // The text of `key` used as a format ("%@", "%1$d" …) and filled with `args`.
    static QString format(QStringView key, const QList<FormatArg> &args);
    // Takes the bare code without the prefix. An absent or empty code gives the generic text at
    // once. Otherwise the row for the code is sought in the current language and then in English,
    // and only then does the generic text follow. A specific English message is thus preferred to
    // a generic one in the user's language. It reads the application's language, so call it on the
    // main thread.
    static QString forErrorCode(const std::optional<QString> &code);
    // Returns a reference to a shared map that is built on the first request for that language and
    // kept from then on, so callers need not copy it. It holds only the rows of this one language:
    // the fallback to English is made by get() and forErrorCode(), and code that searches the map
    // directly has to handle a missing key itself.
    static const QHash<QString, QString> &catalogue(InterfaceLocale locale);
};

} // namespace Quillora
