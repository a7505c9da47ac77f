/*
 * Keeps the English interface wording next to the dotted keys that identify it, as one constant
 * array behind one accessor. The key is the stable part and the wording the part that can be
 * edited freely, within the limits set by its placeholders. The accessor returns the whole table
 * as a span, which leaves finding a key and inserting values to the caller.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// Keys are identifiers and need not mirror the wording: action.show_in_finder reads "Show in File
// Manager". Renaming a key means renaming it in the other tables that carry it as well. The 40 in
// usage.footnote is plain text, not a placeholder, so a different typing rate means editing the
// sentence. By its rule, 400 words take 10 minutes to type, and if speaking them took 3, the time
// saved is 7. The straight quotes around %@ in notice.snippet_replaced need backslashes, while the
// curly ones in history.no_matches do not end a literal and need none.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Hold the key. Say it. It lands written." },
    { u"state.listening", u"Listening" },
    { u"state.transcribing", u"Writing it down" },
    { u"state.polishing", u"Tidying it up" },
    { u"state.failed", u"That did not work" },
    { u"refused.secure_field", u"Not into a password box" },
    { u"refused.excluded_app", u"Quillora is switched off here" },
    { u"refused.already_running", u"Already listening" },
    { u"room.home", u"Home" },
    { u"room.notes", u"Notes" },
    { u"room.history", u"History" },
    { u"room.settings", u"Settings" },
    { u"action.sign_in", u"Sign in" },
    { u"action.sign_out", u"Sign out" },
    { u"action.create_account", u"Create an account" },
    { u"settings.interface_language", u"Interface language" },
    { u"settings.interface_language_note",
      u"What Quillora speaks to you. What you speak is set under Language." },
    { u"account.not_signed_in", u"Not signed in" },
    { u"account.unreachable", u"Could not reach Quillora" },
    { u"hud.microphone", u"Quillora microphone" },
    { u"hud.notebook", u"Quillora notebook" },
    { u"hud.notebook_hint", u"Opens today's note" },
    { u"hud.language", u"Dictation language" },
    { u"hud.language_hint", u"Chooses the language for the next dictation" },
    { u"hud.settings", u"Quillora settings" },
    { u"notice.command_pressed", u"Quillora pressed %@." },
    { u"notice.snippet_replaced", u"Replaced \"%@\"." },
    { u"notice.capture_redirected",
      u"Couldn't type that. It's on your clipboard, and in History." },
    { u"home.hero_overline", u"Anywhere" },
    { u"home.hero_headline", u"The words land where you were already typing." },
    { u"home.hero_headline_italic", u"already" },
    { u"home.hero_body",
      u"Hold the key in any app — a message, a commit, a document — and talk. Quillora hears you "
      u"on this computer, tidies the sentence, and types it where your cursor already was." },
    { u"usage.section_title", u"What you've said" },
    { u"usage.empty", u"Nothing counted yet. Hold the key and talk, and this fills in." },
    { u"usage.footnote",
      u"Saved is these words at 40 words a minute of typing, less the time you actually spent "
      u"speaking them." },
    { u"usage.words", u"Words" },
    { u"usage.day", u"Day" },
    { u"usage.days", u"Days" },
    { u"usage.saved", u"Saved" },
    { u"usage.words_a_minute", u"Words a minute" },
    { u"usage.field_caption", u"%1$d days since you installed it · %2$d with words on them" },
    { u"usage.legend_nothing", u"Nothing" },
    { u"usage.legend_busiest", u"Busiest" },
    { u"history.search_placeholder", u"Search history" },
    { u"history.no_matches", u"Nothing matches “%@”." },
    { u"history.unreadable", u"Couldn't open your history." },
    { u"history.start_a_new_one", u"Start a new one" },
    { u"action.cancel", u"Cancel" },
    { u"action.reset", u"Reset" },
    { u"action.undo", u"Undo" },
    { u"action.dismiss", u"Dismiss" },
    { u"action.clear", u"Clear" },
    { u"action.clear_search", u"Clear search" },
    { u"action.show_in_finder", u"Show in File Manager" },
    { u"action.delete_everything", u"Delete everything…" },
    { u"action.delete_everything_confirm", u"Delete everything" },
    { u"action.new_note", u"New note" },
    { u"error.invalid_credentials", u"That email and password do not match an account." },
    { u"error.unauthenticated", u"Sign in to continue." },
    { u"error.token_expired", u"Your session has expired. Sign in again." },
    { u"error.token_reused", u"Your session was ended for safety. Sign in again." },
    { u"error.email_taken", u"That email is already registered." },
    { u"error.rate_limited", u"Too many requests. Try again shortly." },
    { u"error.payload_too_large", u"That recording is too long." },
    { u"error.provider_unavailable",
      u"Quillora could not reach the model. Your words were not lost — try again." },
    { u"error.stream_truncated",
      u"The polish was cut short, so your words went in as you said them." },
    { u"error.transcription_failed", u"Quillora could not hear that. Try again." },
    { u"error.email_unverified",
      u"Confirm your email address to use the Quillora service. Check your inbox." },
    { u"error.not_implemented", u"Polishing through the Quillora service is not switched on yet." },
    { u"error.provider_timeout", u"The model took too long. Your words went in as you said them." },
    { u"error.generic", u"Something went wrong." },
};

} // namespace

// Returns the rows in the order they are written, with no sorting or checking for duplicates. A
// key entered twice would still compile and both rows would appear in the span, so keep keys
// unique when adding to the table.
std::span<const StringRow> englishRows()
{
    // The element type is const, so callers can read the rows but not change them through the
    // span, and the length travels with the pointer, so the table needs no terminating row.
    return rows;
}

} // namespace Quillora::Internal
