/*
 * Stores the German interface wording as constant key and text pairs and exposes them through one
 * accessor that returns a read-only span. Besides the labels, notices and error messages, the
 * table covers the notes view: its search, empty states, formatting hint and indexing progress.
 * Data moves one way, from the literals through the span to the caller, and any value for a
 * placeholder is put in after the rows have left this code.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// notes.hold and notes.and_talk are two halves of one sentence, "Halte" and "und sprich – oder
// tippe einfach los.", with room for something between them. Neither has a space at its edge, so
// whatever joins them must add the spacing, and neither can be reworded alone. notes.indexing uses
// numbered placeholders: with 3 and 120 it reads "3 von 120 Notizen werden indiziert". The marks
// in „%@“ are typographic characters, not the straight quote that ends a literal, so they need no
// escape. The two delete_everything rows differ only in the ellipsis, which keeps the first label
// distinct from its confirmation.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Taste halten. Sprechen. Es steht geschrieben da." },
    { u"state.listening", u"Hört zu" },
    { u"state.transcribing", u"Schreibt mit" },
    { u"state.polishing", u"Wird geglättet" },
    { u"state.failed", u"Das hat nicht geklappt" },
    { u"refused.secure_field", u"Nicht in ein Passwortfeld" },
    { u"refused.excluded_app", u"Quillora ist hier ausgeschaltet" },
    { u"refused.already_running", u"Hört bereits zu" },
    { u"room.home", u"Start" },
    { u"room.notes", u"Notizen" },
    { u"room.history", u"Verlauf" },
    { u"room.settings", u"Einstellungen" },
    { u"action.sign_in", u"Anmelden" },
    { u"action.sign_out", u"Abmelden" },
    { u"action.create_account", u"Konto erstellen" },
    { u"settings.interface_language", u"Sprache der Oberfläche" },
    { u"settings.interface_language_note",
      u"Was Quillora zu dir sagt. Was du sprichst, stellst du unter „Sprache“ ein." },
    { u"account.not_signed_in", u"Nicht angemeldet" },
    { u"account.unreachable", u"Quillora war nicht erreichbar" },
    { u"hud.microphone", u"Quillora-Mikrofon" },
    { u"hud.notebook", u"Quillora-Notizbuch" },
    { u"hud.notebook_hint", u"Öffnet die Notiz von heute" },
    { u"hud.language", u"Diktiersprache" },
    { u"hud.language_hint", u"Wählt die Sprache für das nächste Diktat" },
    { u"hud.settings", u"Quillora-Einstellungen" },
    { u"notice.command_pressed", u"Quillora hat %@ gedrückt." },
    { u"notice.snippet_replaced", u"„%@“ ersetzt." },
    { u"notice.capture_redirected",
      u"Das ließ sich nicht eintippen. Es liegt in deiner Zwischenablage und im Verlauf." },
    { u"notice.recording_kept",
      u"Deine Aufnahme wurde aufbewahrt, du kannst es noch einmal versuchen." },
    { u"action.try_again", u"Erneut versuchen" },
    { u"history.kept_recordings", u"Aufnahmen, die noch auf die Abschrift warten: %@" },
    { u"home.hero_overline", u"Überall" },
    { u"home.hero_headline", u"Die Wörter landen dort, wo du schon getippt hast." },
    { u"home.hero_headline_italic", u"schon" },
    { u"home.hero_body",
      u"Halte die Taste in einer beliebigen App – eine Nachricht, ein Commit, ein Dokument – und "
      u"sprich. Quillora hört dich auf diesem Computer, glättet den Satz und tippt ihn dort ein, "
      u"wo "
      u"dein Cursor schon war." },
    { u"usage.section_title", u"Was du gesagt hast" },
    { u"usage.empty",
      u"Noch nichts gezählt. Halte die Taste und sprich, dann füllt sich das hier." },
    { u"usage.footnote",
      u"Gespart ist die Zeit, die das Tippen dieser Wörter bei 40 Wörtern pro Minute gedauert "
      u"hätte, abzüglich der Zeit, die du tatsächlich gesprochen hast." },
    { u"usage.words", u"Wörter" },
    { u"usage.day", u"Tag" },
    { u"usage.days", u"Tage" },
    { u"usage.saved", u"Gespart" },
    { u"usage.words_a_minute", u"Wörter pro Minute" },
    { u"usage.field_caption", u"%1$d Tage seit der Installation · %2$d davon mit Wörtern" },
    { u"usage.legend_nothing", u"Nichts" },
    { u"usage.legend_busiest", u"Am meisten" },
    { u"history.search_placeholder", u"Verlauf durchsuchen" },
    { u"history.no_matches", u"Nichts passt zu „%@“." },
    { u"history.unreadable", u"Dein Verlauf ließ sich nicht öffnen." },
    { u"history.start_a_new_one", u"Einen neuen beginnen" },
    { u"action.cancel", u"Abbrechen" },
    { u"action.reset", u"Zurücksetzen" },
    { u"action.undo", u"Widerrufen" },
    { u"action.dismiss", u"Schließen" },
    { u"action.clear", u"Leeren" },
    { u"action.clear_search", u"Suche leeren" },
    { u"action.show_in_finder", u"Im Dateimanager zeigen" },
    { u"action.delete_everything", u"Alles löschen …" },
    { u"action.delete_everything_confirm", u"Alles löschen" },
    { u"action.new_note", u"Neue Notiz" },
    { u"error.invalid_credentials",
      u"Diese E-Mail-Adresse und dieses Passwort passen zu keinem Konto." },
    { u"error.unauthenticated", u"Melde dich an, um fortzufahren." },
    { u"error.token_expired", u"Deine Sitzung ist abgelaufen. Melde dich erneut an." },
    { u"error.token_reused", u"Deine Sitzung wurde zur Sicherheit beendet. Melde dich erneut an." },
    { u"error.email_taken", u"Diese E-Mail-Adresse ist bereits registriert." },
    { u"error.rate_limited", u"Zu viele Anfragen. Versuch es gleich noch einmal." },
    { u"error.payload_too_large", u"Diese Aufnahme ist zu lang." },
    { u"error.provider_unavailable",
      u"Quillora hat das Modell nicht erreicht. Deine Wörter sind nicht verloren – versuch es noch "
      u"einmal." },
    { u"error.stream_truncated",
      u"Das Glätten wurde abgebrochen, deshalb stehen deine Wörter so da, wie du sie gesagt "
      u"hast." },
    { u"error.transcription_failed",
      u"Quillora hat das nicht verstanden. Versuch es noch einmal." },
    { u"error.email_unverified",
      u"Bestätige deine E-Mail-Adresse, um den Quillora-Dienst zu nutzen. Schau in dein "
      u"Postfach." },
    { u"error.not_implemented",
      u"Das Glätten über den Quillora-Dienst ist noch nicht eingeschaltet." },
    { u"error.provider_timeout",
      u"Das Modell hat zu lange gebraucht. Deine Wörter stehen so da, wie du sie gesagt hast." },
    { u"error.generic", u"Etwas ist schiefgelaufen." },
    { u"notes.search", u"Notizen durchsuchen" },
    { u"notes.open_note", u"Notiz öffnen…" },
    { u"notes.no_match", u"Keine Notiz enthält „%@“." },
    { u"notes.start_writing", u"Fang an zu schreiben." },
    { u"notes.nothing_written", u"Noch nichts geschrieben." },
    { u"notes.not_set_up", u"Das Diktieren ist noch nicht eingerichtet." },
    { u"notes.hold", u"Halte" },
    { u"notes.and_talk", u"und sprich – oder tippe einfach los." },
    { u"notes.set_up", u"Diktieren einrichten" },
    { u"notes.select_to_format", u"Markiere Text, um sein Aussehen zu ändern." },
    { u"notes.more_actions", u"Weitere Aktionen für diese Notiz" },
    { u"notes.indexing", u"%1$@ von %2$@ Notizen werden indiziert" },
    { u"notes.show_folder", u"Den Notizordner in der Dateiverwaltung zeigen" },
    { u"notes.type_here",
      u"Du kannst hier schon tippen. Zum Diktieren braucht Quillora das Mikrofon und die "
      u"Barrierefreiheit." },
};

} // namespace

// Makes the table available outside this translation unit while the array itself stays hidden in
// the unnamed namespace. It takes no language argument and makes no choice, so picking this table
// over another is up to the caller. Rows come back in source order with the notes texts last;
// search by key rather than by a fixed position, because a row inserted higher up shifts every row
// after it.
std::span<const StringRow> germanRows()
{
    // Only a pointer and a length are handed back, so the call costs the same however many rows
    // the table has. Returning a view is sound because the array has static storage duration; a
    // span over an array local to the function would dangle as soon as it returned.
    return rows;
}

} // namespace Quillora::Internal
