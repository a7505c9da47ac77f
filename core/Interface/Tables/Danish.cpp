/*
 * Holds the interface texts in Danish as a constant array of pairs, a dotted key first and the
 * wording second, and hands that array out through one accessor. The array is private to this
 * translation unit, so danishRows() is the way in and callers get a read-only view of it. No
 * lookup, substitution or fallback happens here; a caller receives the rows exactly as written,
 * placeholders included.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// Rows stand in groups by use, not in sorted order, so a binary search over the keys would fail.
// Placeholders such as %@ and %1$d must survive any rewording, since they mark where a value goes:
// with 12 and 5, usage.field_caption reads "12 dage siden du installerede den · 5 med ord". The
// numbers in %1$d and %2$d name the argument, so the two may change places in the sentence. The
// word in home.hero_headline_italic also occurs in home.hero_headline, so edit both together.
// Likewise notice.capture_redirected names "Historik", the label under room.history.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Hold tasten. Sig det. Det står skrevet." },
    { u"state.listening", u"Lytter" },
    { u"state.transcribing", u"Skriver det ned" },
    { u"state.polishing", u"Gør det pænt" },
    { u"state.failed", u"Det virkede ikke" },
    { u"refused.secure_field", u"Ikke i et adgangskodefelt" },
    { u"refused.excluded_app", u"Quillora er slået fra her" },
    { u"refused.already_running", u"Lytter allerede" },
    { u"room.home", u"Hjem" },
    { u"room.notes", u"Noter" },
    { u"room.history", u"Historik" },
    { u"room.settings", u"Indstillinger" },
    { u"action.sign_in", u"Log ind" },
    { u"action.sign_out", u"Log ud" },
    { u"action.create_account", u"Opret en konto" },
    { u"settings.interface_language", u"Grænsefladesprog" },
    { u"settings.interface_language_note",
      u"Det, Quillora siger til dig. Det, du selv siger, vælges under Sprog." },
    { u"account.not_signed_in", u"Ikke logget ind" },
    { u"account.unreachable", u"Kunne ikke få forbindelse til Quillora" },
    { u"hud.microphone", u"Quillora-mikrofon" },
    { u"hud.notebook", u"Quillora-notesbog" },
    { u"hud.notebook_hint", u"Åbner dagens note" },
    { u"hud.language", u"Dikteringssprog" },
    { u"hud.language_hint", u"Vælger sproget til næste diktering" },
    { u"hud.settings", u"Quillora-indstillinger" },
    { u"notice.command_pressed", u"Quillora trykkede på %@." },
    { u"notice.snippet_replaced", u"Erstattede »%@«." },
    { u"notice.capture_redirected",
      u"Det kunne ikke skrives. Det ligger i din udklipsholder og i Historik." },
    { u"notice.recording_kept", u"Din optagelse er gemt, så du kan prøve igen." },
    { u"action.try_again", u"Prøv igen" },
    { u"history.kept_recordings", u"Optagelser, der venter på at blive skrevet ud: %@" },
    { u"home.hero_overline", u"Overalt" },
    { u"home.hero_headline", u"Ordene lander, hvor du allerede skrev." },
    { u"home.hero_headline_italic", u"allerede" },
    { u"home.hero_body",
      u"Hold tasten i en hvilken som helst app – en besked, et commit, et dokument – og tal. "
      u"Quillora hører dig på denne computer, retter sætningen til og skriver den, hvor din markør "
      u"allerede var." },
    { u"usage.section_title", u"Det, du har sagt" },
    { u"usage.empty", u"Intet talt endnu. Hold tasten og tal, så fyldes det her ud." },
    { u"usage.footnote",
      u"Sparet er disse ord skrevet med 40 ord i minuttet, minus den tid, du faktisk brugte på at "
      u"sige dem." },
    { u"usage.words", u"Ord" },
    { u"usage.day", u"Dag" },
    { u"usage.days", u"Dage" },
    { u"usage.saved", u"Sparet" },
    { u"usage.words_a_minute", u"Ord i minuttet" },
    { u"usage.field_caption", u"%1$d dage siden du installerede den · %2$d med ord" },
    { u"usage.legend_nothing", u"Intet" },
    { u"usage.legend_busiest", u"Travlest" },
    { u"history.search_placeholder", u"Søg i historik" },
    { u"history.no_matches", u"Intet matcher »%@«." },
    { u"history.unreadable", u"Din historik kunne ikke åbnes." },
    { u"history.start_a_new_one", u"Start en ny" },
    { u"action.cancel", u"Annuller" },
    { u"action.reset", u"Nulstil" },
    { u"action.undo", u"Fortryd" },
    { u"action.dismiss", u"Afvis" },
    { u"action.clear", u"Ryd" },
    { u"action.clear_search", u"Ryd søgning" },
    { u"action.show_in_finder", u"Vis i filhåndtering" },
    { u"action.delete_everything", u"Slet alt …" },
    { u"action.delete_everything_confirm", u"Slet alt" },
    { u"action.new_note", u"Ny note" },
    { u"error.invalid_credentials", u"Den e-mail og adgangskode passer ikke til nogen konto." },
    { u"error.unauthenticated", u"Log ind for at fortsætte." },
    { u"error.token_expired", u"Din session er udløbet. Log ind igen." },
    { u"error.token_reused", u"Din session blev afsluttet af sikkerhedshensyn. Log ind igen." },
    { u"error.email_taken", u"Den e-mail er allerede registreret." },
    { u"error.rate_limited", u"For mange forespørgsler. Prøv igen om lidt." },
    { u"error.payload_too_large", u"Den optagelse er for lang." },
    { u"error.provider_unavailable",
      u"Quillora kunne ikke nå modellen. Dine ord gik ikke tabt – prøv igen." },
    { u"error.stream_truncated",
      u"Finpudsningen blev afbrudt, så dine ord kom ind, som du sagde dem." },
    { u"error.transcription_failed", u"Quillora kunne ikke høre det. Prøv igen." },
    { u"error.email_unverified",
      u"Bekræft din e-mailadresse for at bruge Quillora-tjenesten. Tjek din indbakke." },
    { u"error.not_implemented", u"Finpudsning via Quillora-tjenesten er ikke slået til endnu." },
    { u"error.provider_timeout",
      u"Modellen var for længe om det. Dine ord kom ind, som du sagde dem." },
    { u"error.generic", u"Noget gik galt." },
};

} // namespace

// Defined outside the unnamed namespace, so unlike the array it has external linkage and can be
// called from other translation units. It does no work beyond forming the view: no allocation, no
// state and no set-up call needed first, because the constexpr rows are initialised at compile
// time.
std::span<const StringRow> danishRows()
{
    // The array converts to a span holding a pointer and the element count. The count comes from
    // the initialiser, so a row added above is included without any other edit here.
    return rows;
}

} // namespace Quillora::Internal
