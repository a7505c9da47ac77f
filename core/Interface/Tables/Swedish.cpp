/*
 * Supplies the Swedish wording of the interface as one compile-time array of key and text pairs,
 * which a single exported function hands out as a read-only span. The keys are dotted ASCII names
 * such as room.home, and their first part groups related rows. Keys and their order match the
 * Ukrainian table, so the two can be compared row by row. The array is complete before the program
 * runs, so no setup call has to come first.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// The views point at string literals, which live as long as the program. Keep the placeholders
// when editing: %@ takes one value, while usage.field_caption has %1$d for the days since
// installation and %2$d for the days with words, told apart by number and not by place. The word
// in home.hero_headline_italic, "redan", also stands in home.hero_headline, so change the two
// together. Long texts are split into adjacent literals that are joined with nothing between them,
// which is why each piece but the last ends in a space.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Håll ned tangenten. Säg det. Det står skrivet." },
    { u"state.listening", u"Lyssnar" },
    { u"state.transcribing", u"Skriver ned det" },
    { u"state.polishing", u"Putsar det" },
    { u"state.failed", u"Det fungerade inte" },
    { u"refused.secure_field", u"Inte i ett lösenordsfält" },
    { u"refused.excluded_app", u"Quillora är avstängt här" },
    { u"refused.already_running", u"Lyssnar redan" },
    { u"room.home", u"Hem" },
    { u"room.notes", u"Anteckningar" },
    { u"room.history", u"Historik" },
    { u"room.settings", u"Inställningar" },
    { u"action.sign_in", u"Logga in" },
    { u"action.sign_out", u"Logga ut" },
    { u"action.create_account", u"Skapa ett konto" },
    { u"settings.interface_language", u"Gränssnittsspråk" },
    { u"settings.interface_language_note",
      u"Det Quillora säger till dig. Det du själv talar väljer du under Språk." },
    { u"account.not_signed_in", u"Inte inloggad" },
    { u"account.unreachable", u"Kunde inte nå Quillora" },
    { u"hud.microphone", u"Quillora-mikrofon" },
    { u"hud.notebook", u"Quillora-anteckningsbok" },
    { u"hud.notebook_hint", u"Öppnar dagens anteckning" },
    { u"hud.language", u"Dikteringsspråk" },
    { u"hud.language_hint", u"Väljer språket för nästa diktering" },
    { u"hud.settings", u"Quillora-inställningar" },
    { u"notice.command_pressed", u"Quillora tryckte på %@." },
    { u"notice.snippet_replaced", u"Ersatte ”%@”." },
    { u"notice.capture_redirected",
      u"Kunde inte skriva in det. Det finns i urklippet och i Historik." },
    { u"notice.recording_kept", u"Din inspelning har sparats så att du kan försöka igen." },
    { u"action.try_again", u"Försök igen" },
    { u"history.kept_recordings", u"Inspelningar som väntar på att skrivas ut: %@" },
    { u"home.hero_overline", u"Överallt" },
    { u"home.hero_headline", u"Orden hamnar där du redan skrev." },
    { u"home.hero_headline_italic", u"redan" },
    { u"home.hero_body",
      u"Håll ned tangenten i valfri app – ett meddelande, en commit, ett dokument – och prata. "
      u"Quillora hör dig på den här datorn, putsar meningen och skriver den där markören redan "
      u"var." },
    { u"usage.section_title", u"Det du har sagt" },
    { u"usage.empty", u"Inget räknat än. Håll ned tangenten och prata, så fylls det här i." },
    { u"usage.footnote",
      u"Sparat är de här orden skrivna i 40 ord i minuten, minus tiden du faktiskt lade på att "
      u"säga dem." },
    { u"usage.words", u"Ord" },
    { u"usage.day", u"Dag" },
    { u"usage.days", u"Dagar" },
    { u"usage.saved", u"Sparat" },
    { u"usage.words_a_minute", u"Ord i minuten" },
    { u"usage.field_caption", u"%1$d dagar sedan du installerade den · %2$d med ord" },
    { u"usage.legend_nothing", u"Inget" },
    { u"usage.legend_busiest", u"Mest" },
    { u"history.search_placeholder", u"Sök i historiken" },
    { u"history.no_matches", u"Inget matchar ”%@”." },
    { u"history.unreadable", u"Kunde inte öppna din historik." },
    { u"history.start_a_new_one", u"Börja en ny" },
    { u"action.cancel", u"Avbryt" },
    { u"action.reset", u"Återställ" },
    { u"action.undo", u"Ångra" },
    { u"action.dismiss", u"Stäng" },
    { u"action.clear", u"Rensa" },
    { u"action.clear_search", u"Rensa sökningen" },
    { u"action.show_in_finder", u"Visa i filhanteraren" },
    { u"action.delete_everything", u"Radera allt …" },
    { u"action.delete_everything_confirm", u"Radera allt" },
    { u"action.new_note", u"Ny anteckning" },
    { u"error.invalid_credentials", u"Den e-postadressen och det lösenordet matchar inget konto." },
    { u"error.unauthenticated", u"Logga in för att fortsätta." },
    { u"error.token_expired", u"Din session har gått ut. Logga in igen." },
    { u"error.token_reused", u"Din session avslutades av säkerhetsskäl. Logga in igen." },
    { u"error.email_taken", u"Den e-postadressen är redan registrerad." },
    { u"error.rate_limited", u"För många förfrågningar. Försök igen om en stund." },
    { u"error.payload_too_large", u"Den inspelningen är för lång." },
    { u"error.provider_unavailable",
      u"Quillora kunde inte nå modellen. Dina ord gick inte förlorade – försök igen." },
    { u"error.stream_truncated", u"Putsningen avbröts, så dina ord kom in som du sa dem." },
    { u"error.transcription_failed", u"Quillora kunde inte höra det. Försök igen." },
    { u"error.email_unverified",
      u"Bekräfta din e-postadress för att använda Quillora-tjänsten. Titta i inkorgen." },
    { u"error.not_implemented", u"Putsning via Quillora-tjänsten är inte påslagen än." },
    { u"error.provider_timeout", u"Modellen tog för lång tid. Dina ord kom in som du sa dem." },
    { u"error.generic", u"Något gick fel." },
};

} // namespace

// The array has internal linkage, so other files reach these rows through this function, under the
// name that StringTables.h declares.
std::span<const StringRow> swedishRows()
{
    // The array converts to a span whose length comes from the array type, so adding or removing a
    // row leaves no count to update. The span refers to static storage and stays valid for the
    // whole run, so a caller may keep it.
    return rows;
}

} // namespace Quillora::Internal
