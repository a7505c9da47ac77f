/*
 * Holds the Norwegian interface wording and lends it out through one function. Rows are plain key
 * and text pairs built at compile time, and norwegianRows() exposes them as a read-only sequence
 * for the caller to walk. The unnamed namespace gives the array internal linkage, which lets the
 * sibling tables in the same outer namespace also call theirs "rows" without clashing at link
 * time.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// Some rows depend on each other. home.hero_headline_italic repeats the word "allerede" exactly as
// it stands in home.hero_headline, so rewording the headline means checking that the word still
// occurs there. notice.capture_redirected sends the reader to "Historikk", which is also the text
// of room.history, and both should change together. In home.hero_body the short piece "allerede "
// keeps its trailing space because the next literal, "var.", is joined straight on to it.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Hold tasten. Si det. Det står skrevet." },
    { u"state.listening", u"Lytter" },
    { u"state.transcribing", u"Skriver det ned" },
    { u"state.polishing", u"Rydder opp" },
    { u"state.failed", u"Det fungerte ikke" },
    { u"refused.secure_field", u"Ikke i et passordfelt" },
    { u"refused.excluded_app", u"Quillora er slått av her" },
    { u"refused.already_running", u"Lytter allerede" },
    { u"room.home", u"Hjem" },
    { u"room.notes", u"Notater" },
    { u"room.history", u"Historikk" },
    { u"room.settings", u"Innstillinger" },
    { u"action.sign_in", u"Logg inn" },
    { u"action.sign_out", u"Logg ut" },
    { u"action.create_account", u"Opprett en konto" },
    { u"settings.interface_language", u"Grensesnittspråk" },
    { u"settings.interface_language_note",
      u"Det Quillora sier til deg. Det du selv snakker, velger du under Språk." },
    { u"account.not_signed_in", u"Ikke logget inn" },
    { u"account.unreachable", u"Fikk ikke kontakt med Quillora" },
    { u"hud.microphone", u"Quillora-mikrofon" },
    { u"hud.notebook", u"Quillora-notatbok" },
    { u"hud.notebook_hint", u"Åpner dagens notat" },
    { u"hud.language", u"Dikteringsspråk" },
    { u"hud.language_hint", u"Velger språket for neste diktering" },
    { u"hud.settings", u"Quillora-innstillinger" },
    { u"notice.command_pressed", u"Quillora trykket %@." },
    { u"notice.snippet_replaced", u"Erstattet «%@»." },
    { u"notice.capture_redirected",
      u"Kunne ikke skrive det inn. Det ligger på utklippstavlen og i Historikk." },
    { u"notice.recording_kept", u"Opptaket ditt er tatt vare på, så du kan prøve igjen." },
    { u"action.try_again", u"Prøv igjen" },
    { u"history.kept_recordings", u"Opptak som venter på å bli skrevet ut: %@" },
    { u"home.hero_overline", u"Overalt" },
    { u"home.hero_headline", u"Ordene havner der du allerede skrev." },
    { u"home.hero_headline_italic", u"allerede" },
    { u"home.hero_body",
      u"Hold tasten i hvilken som helst app – en melding, en commit, et dokument – og snakk. "
      u"Quillora hører deg på denne datamaskinen, rydder i setningen og skriver den der markøren "
      u"allerede "
      u"var." },
    { u"usage.section_title", u"Det du har sagt" },
    { u"usage.empty", u"Ingenting telt ennå. Hold tasten og snakk, så fylles dette ut." },
    { u"usage.footnote",
      u"Spart er disse ordene skrevet med 40 ord i minuttet, minus tiden du faktisk brukte på å si "
      u"dem." },
    { u"usage.words", u"Ord" },
    { u"usage.day", u"Dag" },
    { u"usage.days", u"Dager" },
    { u"usage.saved", u"Spart" },
    { u"usage.words_a_minute", u"Ord i minuttet" },
    { u"usage.field_caption", u"%1$d dager siden du installerte den · %2$d med ord" },
    { u"usage.legend_nothing", u"Ingenting" },
    { u"usage.legend_busiest", u"Travlest" },
    { u"history.search_placeholder", u"Søk i historikken" },
    { u"history.no_matches", u"Ingenting passer til «%@»." },
    { u"history.unreadable", u"Kunne ikke åpne historikken din." },
    { u"history.start_a_new_one", u"Start en ny" },
    { u"action.cancel", u"Avbryt" },
    { u"action.reset", u"Tilbakestill" },
    { u"action.undo", u"Angre" },
    { u"action.dismiss", u"Lukk" },
    { u"action.clear", u"Tøm" },
    { u"action.clear_search", u"Tøm søket" },
    { u"action.show_in_finder", u"Vis i filbehandleren" },
    { u"action.delete_everything", u"Slett alt …" },
    { u"action.delete_everything_confirm", u"Slett alt" },
    { u"action.new_note", u"Nytt notat" },
    { u"error.invalid_credentials",
      u"Den e-postadressen og det passordet passer ikke til noen konto." },
    { u"error.unauthenticated", u"Logg inn for å fortsette." },
    { u"error.token_expired", u"Økten din er utløpt. Logg inn igjen." },
    { u"error.token_reused", u"Økten din ble avsluttet av sikkerhetshensyn. Logg inn igjen." },
    { u"error.email_taken", u"Den e-postadressen er allerede registrert." },
    { u"error.rate_limited", u"For mange forespørsler. Prøv igjen om litt." },
    { u"error.payload_too_large", u"Det opptaket er for langt." },
    { u"error.provider_unavailable",
      u"Quillora fikk ikke kontakt med modellen. Ordene dine gikk ikke tapt – prøv igjen." },
    { u"error.stream_truncated", u"Finpussen ble avbrutt, så ordene dine kom inn slik du sa dem." },
    { u"error.transcription_failed", u"Quillora kunne ikke høre det. Prøv igjen." },
    { u"error.email_unverified",
      u"Bekreft e-postadressen din for å bruke Quillora-tjenesten. Sjekk innboksen din." },
    { u"error.not_implemented", u"Finpuss via Quillora-tjenesten er ikke slått på ennå." },
    { u"error.provider_timeout",
      u"Modellen brukte for lang tid. Ordene dine kom inn slik du sa dem." },
    { u"error.generic", u"Noe gikk galt." },
};

} // namespace

// Gives access to the table without exposing the array's name or size type to other source files.
// The rows are constant-initialised, before any dynamic initialisation runs, so this can be called
// even from the initialiser of another global object. The order of the span is the order written
// above, which is grouped by screen and not sorted by key: history.kept_recordings comes before
// the home rows, and the other history rows come after usage. A binary search by key would
// therefore miss entries.
std::span<const StringRow> norwegianRows()
{
    // The conversion to a span is implicit and stores only a pointer and a length. It compiles
    // because the return type has const elements, matching the constexpr array; a span of mutable
    // rows could not be made from it.
    return rows;
}

} // namespace Quillora::Internal
