/*
 * Keeps the Polish interface texts in a compile-time array and passes them out as a borrowed view.
 * Each entry pairs a language-neutral key with finished Polish wording, apart from the few texts
 * that still carry placeholders for the caller to fill. Control flow is a single step:
 * polishRows() is called, and the caller reads the rows in place.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// The quotation marks around placeholders belong to the text, so a value should be passed in bare:
// searching for "kawa" gives "Nic nie pasuje do „kawa”." The closing mark is the typographic one;
// a plain ASCII double quote in its place would end the literal early. The strings are UTF-16, so
// lengths and offsets count 16-bit units: "już" in home.hero_headline_italic is three units,
// although it takes four bytes in UTF-8. That word must also keep occurring in home.hero_headline.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Przytrzymaj klawisz. Powiedz. Pojawi się napisane." },
    { u"state.listening", u"Słucham" },
    { u"state.transcribing", u"Zapisuję" },
    { u"state.polishing", u"Wygładzam" },
    { u"state.failed", u"Nie udało się" },
    { u"refused.secure_field", u"Nie do pola hasła" },
    { u"refused.excluded_app", u"Quillora jest tu wyłączona" },
    { u"refused.already_running", u"Już słucham" },
    { u"room.home", u"Start" },
    { u"room.notes", u"Notatki" },
    { u"room.history", u"Historia" },
    { u"room.settings", u"Ustawienia" },
    { u"action.sign_in", u"Zaloguj się" },
    { u"action.sign_out", u"Wyloguj się" },
    { u"action.create_account", u"Załóż konto" },
    { u"settings.interface_language", u"Język interfejsu" },
    { u"settings.interface_language_note",
      u"W tym języku Quillora mówi do ciebie. Język, którym mówisz ty, ustawisz w sekcji Język." },
    { u"account.not_signed_in", u"Nie zalogowano" },
    { u"account.unreachable", u"Nie udało się połączyć z Quillora" },
    { u"hud.microphone", u"Mikrofon Quillora" },
    { u"hud.notebook", u"Notatnik Quillora" },
    { u"hud.notebook_hint", u"Otwiera dzisiejszą notatkę" },
    { u"hud.language", u"Język dyktowania" },
    { u"hud.language_hint", u"Wybiera język następnego dyktowania" },
    { u"hud.settings", u"Ustawienia Quillora" },
    { u"notice.command_pressed", u"Quillora nacisnął %@." },
    { u"notice.snippet_replaced", u"Zastąpiono „%@”." },
    { u"notice.capture_redirected", u"Nie udało się tego wpisać. Jest w schowku i w Historii." },
    { u"notice.recording_kept", u"Nagranie zostało zachowane, więc możesz spróbować ponownie." },
    { u"action.try_again", u"Spróbuj ponownie" },
    { u"history.kept_recordings", u"Nagrania czekające na transkrypcję: %@" },
    { u"home.hero_overline", u"Wszędzie" },
    { u"home.hero_headline", u"Słowa trafiają tam, gdzie już pisałeś." },
    { u"home.hero_headline_italic", u"już" },
    { u"home.hero_body",
      u"Przytrzymaj klawisz w dowolnej aplikacji — wiadomość, commit, dokument — i mów. Quillora "
      u"słyszy cię na tym komputerze, wygładza zdanie i wpisuje je tam, gdzie już był twój "
      u"kursor." },
    { u"usage.section_title", u"Co powiedziałeś" },
    { u"usage.empty", u"Jeszcze nic nie policzono. Przytrzymaj klawisz i mów, a to się wypełni." },
    { u"usage.footnote",
      u"Zaoszczędzony czas to pisanie tych słów w tempie 40 słów na minutę minus czas, który "
      u"faktycznie zajęło ci ich wypowiedzenie." },
    { u"usage.words", u"Słowa" },
    { u"usage.day", u"Dzień" },
    { u"usage.days", u"Dni" },
    { u"usage.saved", u"Zaoszczędzono" },
    { u"usage.words_a_minute", u"Słów na minutę" },
    { u"usage.field_caption", u"%1$d dni od instalacji · %2$d ze słowami" },
    { u"usage.legend_nothing", u"Nic" },
    { u"usage.legend_busiest", u"Najwięcej" },
    { u"history.search_placeholder", u"Szukaj w historii" },
    { u"history.no_matches", u"Nic nie pasuje do „%@”." },
    { u"history.unreadable", u"Nie udało się otworzyć historii." },
    { u"history.start_a_new_one", u"Zacznij nową" },
    { u"action.cancel", u"Anuluj" },
    { u"action.reset", u"Resetuj" },
    { u"action.undo", u"Cofnij" },
    { u"action.dismiss", u"Zamknij" },
    { u"action.clear", u"Wyczyść" },
    { u"action.clear_search", u"Wyczyść wyszukiwanie" },
    { u"action.show_in_finder", u"Pokaż w menedżerze plików" },
    { u"action.delete_everything", u"Usuń wszystko…" },
    { u"action.delete_everything_confirm", u"Usuń wszystko" },
    { u"action.new_note", u"Nowa notatka" },
    { u"error.invalid_credentials", u"Ten e-mail i hasło nie pasują do żadnego konta." },
    { u"error.unauthenticated", u"Zaloguj się, aby kontynuować." },
    { u"error.token_expired", u"Sesja wygasła. Zaloguj się ponownie." },
    { u"error.token_reused",
      u"Sesja została zakończona ze względów bezpieczeństwa. Zaloguj się ponownie." },
    { u"error.email_taken", u"Ten e-mail jest już zarejestrowany." },
    { u"error.rate_limited", u"Zbyt wiele żądań. Spróbuj ponownie za chwilę." },
    { u"error.payload_too_large", u"To nagranie jest za długie." },
    { u"error.provider_unavailable",
      u"Quillora nie połączyła się z modelem. Twoje słowa nie przepadły — spróbuj ponownie." },
    { u"error.stream_truncated",
      u"Wygładzanie zostało przerwane, więc słowa trafiły tak, jak je powiedziałeś." },
    { u"error.transcription_failed", u"Quillora tego nie usłyszała. Spróbuj ponownie." },
    { u"error.email_unverified",
      u"Potwierdź adres e-mail, aby korzystać z usługi Quillora. Sprawdź skrzynkę odbiorczą." },
    { u"error.not_implemented", u"Wygładzanie przez usługę Quillora nie jest jeszcze włączone." },
    { u"error.provider_timeout",
      u"Model odpowiadał zbyt długo. Słowa trafiły tak, jak je powiedziałeś." },
    { u"error.generic", u"Coś poszło nie tak." },
};

} // namespace

// Lends the caller the whole table at once; picking out one key is left to the caller, and a key
// that has no row here simply does not turn up in the sequence. Nothing in this function can fail
// or allocate, and repeated calls give views of the same storage, so a caller may keep the result
// or ask again as it likes.
std::span<const StringRow> polishRows()
{
    // Pointer and length both come from the array itself. The result cannot be empty while the
    // table has rows, and it needs no terminating row to mark the end, so do not add a blank entry
    // for that purpose: it would be handed out as a real one.
    return rows;
}

} // namespace Quillora::Internal
