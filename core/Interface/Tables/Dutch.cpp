/*
 * Supplies the Dutch interface texts: a compile-time array pairs each dotted key with its wording,
 * and a single accessor exposes it as a read-only span. Control never goes further than that
 * accessor, which neither searches the rows nor fills in their placeholders. The data is constant
 * and has static storage duration, so concurrent readers need no locking.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// Long texts are split into adjacent literals, which the compiler joins with nothing in between.
// Each piece that continues must therefore end in its own space: home.hero_body has "je cursor al
// " followed by "stond.", and without that space the text would read "alstond.". No comma may
// stand between the pieces, as a comma would end the string. The italic word is just "al", which
// must still match the headline; a reworded headline containing "alle" or "taal" would hold those
// letters inside another word too. The texts address the user informally with "je", so new rows
// should do the same.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Houd de toets vast. Zeg het. Het staat er geschreven." },
    { u"state.listening", u"Luistert" },
    { u"state.transcribing", u"Schrijft het op" },
    { u"state.polishing", u"Maakt het netjes" },
    { u"state.failed", u"Dat lukte niet" },
    { u"refused.secure_field", u"Niet in een wachtwoordveld" },
    { u"refused.excluded_app", u"Quillora staat hier uit" },
    { u"refused.already_running", u"Luistert al" },
    { u"room.home", u"Start" },
    { u"room.notes", u"Notities" },
    { u"room.history", u"Geschiedenis" },
    { u"room.settings", u"Instellingen" },
    { u"action.sign_in", u"Inloggen" },
    { u"action.sign_out", u"Uitloggen" },
    { u"action.create_account", u"Account aanmaken" },
    { u"settings.interface_language", u"Taal van de interface" },
    { u"settings.interface_language_note",
      u"Wat Quillora tegen je zegt. Wat jij spreekt, stel je in onder Taal." },
    { u"account.not_signed_in", u"Niet ingelogd" },
    { u"account.unreachable", u"Kon Quillora niet bereiken" },
    { u"hud.microphone", u"Quillora-microfoon" },
    { u"hud.notebook", u"Quillora-notitieboek" },
    { u"hud.notebook_hint", u"Opent de notitie van vandaag" },
    { u"hud.language", u"Dicteertaal" },
    { u"hud.language_hint", u"Kiest de taal voor het volgende dictaat" },
    { u"hud.settings", u"Quillora-instellingen" },
    { u"notice.command_pressed", u"Quillora heeft %@ ingedrukt." },
    { u"notice.snippet_replaced", u"‘%@’ vervangen." },
    { u"notice.capture_redirected",
      u"Kon dat niet typen. Het staat op je klembord en in Geschiedenis." },
    { u"notice.recording_kept", u"Je opname is bewaard, zodat je het opnieuw kunt proberen." },
    { u"action.try_again", u"Opnieuw proberen" },
    { u"history.kept_recordings", u"Opnamen die nog uitgeschreven moeten worden: %@" },
    { u"home.hero_overline", u"Overal" },
    { u"home.hero_headline", u"De woorden komen waar je al aan het typen was." },
    { u"home.hero_headline_italic", u"al" },
    { u"home.hero_body",
      u"Houd de toets vast in elke app — een bericht, een commit, een document — en praat. "
      u"Quillora hoort je op deze computer, maakt de zin netjes en typt hem waar je cursor al "
      u"stond." },
    { u"usage.section_title", u"Wat je hebt gezegd" },
    { u"usage.empty", u"Nog niets geteld. Houd de toets vast en praat, dan vult dit zich." },
    { u"usage.footnote",
      u"Bespaard is de tijd om deze woorden te typen met 40 woorden per minuut, min de tijd die je "
      u"echt aan het uitspreken besteedde." },
    { u"usage.words", u"Woorden" },
    { u"usage.day", u"Dag" },
    { u"usage.days", u"Dagen" },
    { u"usage.saved", u"Bespaard" },
    { u"usage.words_a_minute", u"Woorden per minuut" },
    { u"usage.field_caption", u"%1$d dagen sinds je het installeerde · %2$d met woorden" },
    { u"usage.legend_nothing", u"Niets" },
    { u"usage.legend_busiest", u"Drukst" },
    { u"history.search_placeholder", u"Zoek in geschiedenis" },
    { u"history.no_matches", u"Niets komt overeen met ‘%@’." },
    { u"history.unreadable", u"Kon je geschiedenis niet openen." },
    { u"history.start_a_new_one", u"Begin een nieuwe" },
    { u"action.cancel", u"Annuleer" },
    { u"action.reset", u"Herstel" },
    { u"action.undo", u"Maak ongedaan" },
    { u"action.dismiss", u"Sluit" },
    { u"action.clear", u"Wis" },
    { u"action.clear_search", u"Wis zoekopdracht" },
    { u"action.show_in_finder", u"Toon in bestandsbeheer" },
    { u"action.delete_everything", u"Verwijder alles…" },
    { u"action.delete_everything_confirm", u"Verwijder alles" },
    { u"action.new_note", u"Nieuwe notitie" },
    { u"error.invalid_credentials",
      u"Dat e-mailadres en wachtwoord horen bij geen enkel account." },
    { u"error.unauthenticated", u"Log in om door te gaan." },
    { u"error.token_expired", u"Je sessie is verlopen. Log opnieuw in." },
    { u"error.token_reused", u"Je sessie is voor de veiligheid beëindigd. Log opnieuw in." },
    { u"error.email_taken", u"Dat e-mailadres is al geregistreerd." },
    { u"error.rate_limited", u"Te veel verzoeken. Probeer het zo opnieuw." },
    { u"error.payload_too_large", u"Die opname is te lang." },
    { u"error.provider_unavailable",
      u"Quillora kon het model niet bereiken. Je woorden zijn niet verloren — probeer het "
      u"opnieuw." },
    { u"error.stream_truncated",
      u"Het opschonen werd afgebroken, dus je woorden zijn ingevoerd zoals je ze zei." },
    { u"error.transcription_failed", u"Quillora kon dat niet verstaan. Probeer het opnieuw." },
    { u"error.email_unverified",
      u"Bevestig je e-mailadres om de Quillora-dienst te gebruiken. Kijk in je inbox." },
    { u"error.not_implemented", u"Opschonen via de Quillora-dienst staat nog niet aan." },
    { u"error.provider_timeout",
      u"Het model deed er te lang over. Je woorden zijn ingevoerd zoals je ze zei." },
    { u"error.generic", u"Er is iets misgegaan." },
};

} // namespace

// Gives other translation units access to the rows without exposing the array's name. Because the
// unnamed namespace keeps that name local, this file and its neighbours can each call their array
// "rows" without a clash at link time. Each call yields a view of the same storage, so pointers
// into the rows stay equal between calls.
std::span<const StringRow> dutchRows()
{
    // No rows are copied here. The span refers to an array that lives as long as the program, so a
    // caller may keep the span or a pointer to a row after this function returns.
    return rows;
}

} // namespace Quillora::Internal
