/*
 * Supplies the Italian wording of the Quillora interface as a fixed table of pairs, each joining a
 * dotted key to the text shown for it. The table is private to this source file, and italianRows()
 * is the way out: it hands callers a read-only view, and they do their own searching and
 * placeholder filling. Nothing is computed, allocated or changed at run time, so there is no
 * set-up call to make first and no shared state to guard.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// The key is the stable half of a row and is not translated; only the second string is Italian.
// Placeholders must survive an edit unchanged. The numbered ones tie a value to its place in the
// argument list, not in the sentence: in notes.indexing, arguments 3 and 20 give "Indicizzazione
// di 3 note su 20", and the order would hold even if the wording were turned round. Long texts are
// split into adjacent literals that the compiler joins with nothing between them, so "già il "
// needs its final space or the text would read "ilcursore".
constexpr StringRow rows[] = {
    { u"app.tagline", u"Tieni premuto il tasto. Dillo. Arriva scritto." },
    { u"state.listening", u"In ascolto" },
    { u"state.transcribing", u"Lo sto scrivendo" },
    { u"state.polishing", u"Lo sto rifinendo" },
    { u"state.failed", u"Non ha funzionato" },
    { u"refused.secure_field", u"Non in un campo password" },
    { u"refused.excluded_app", u"Quillora è disattivato qui" },
    { u"refused.already_running", u"Già in ascolto" },
    { u"room.home", u"Home" },
    { u"room.notes", u"Note" },
    { u"room.history", u"Cronologia" },
    { u"room.settings", u"Impostazioni" },
    { u"action.sign_in", u"Accedi" },
    { u"action.sign_out", u"Esci" },
    { u"action.create_account", u"Crea un account" },
    { u"settings.interface_language", u"Lingua dell’interfaccia" },
    { u"settings.interface_language_note",
      u"La lingua in cui Quillora ti parla. Quella in cui parli tu si imposta in Lingua." },
    { u"account.not_signed_in", u"Accesso non effettuato" },
    { u"account.unreachable", u"Impossibile raggiungere Quillora" },
    { u"hud.microphone", u"Microfono di Quillora" },
    { u"hud.notebook", u"Taccuino di Quillora" },
    { u"hud.notebook_hint", u"Apre la nota di oggi" },
    { u"hud.language", u"Lingua di dettatura" },
    { u"hud.language_hint", u"Sceglie la lingua per la prossima dettatura" },
    { u"hud.settings", u"Impostazioni di Quillora" },
    { u"notice.command_pressed", u"Quillora ha premuto %@." },
    { u"notice.snippet_replaced", u"Sostituito «%@»." },
    { u"notice.capture_redirected",
      u"Non è stato possibile scriverlo. È negli appunti e nella Cronologia." },
    { u"notice.recording_kept", u"La registrazione è stata conservata, così puoi riprovare." },
    { u"action.try_again", u"Riprova" },
    { u"history.kept_recordings", u"Registrazioni in attesa di trascrizione: %@" },
    { u"home.hero_overline", u"Ovunque" },
    { u"home.hero_headline", u"Le parole arrivano dove stavi già scrivendo." },
    { u"home.hero_headline_italic", u"già" },
    { u"home.hero_body",
      u"Tieni premuto il tasto in qualsiasi app — un messaggio, un commit, un documento — e parla. "
      u"Quillora ti sente su questo computer, sistema la frase e la scrive dove si trovava già il "
      u"cursore." },
    { u"usage.section_title", u"Quello che hai detto" },
    { u"usage.empty",
      u"Ancora niente di contato. Tieni premuto il tasto e parla, e qui si riempie." },
    { u"usage.footnote",
      u"Il tempo risparmiato è quello per scrivere queste parole a 40 parole al minuto, meno il "
      u"tempo che hai davvero impiegato a dirle." },
    { u"usage.words", u"Parole" },
    { u"usage.day", u"Giorno" },
    { u"usage.days", u"Giorni" },
    { u"usage.saved", u"Risparmiato" },
    { u"usage.words_a_minute", u"Parole al minuto" },
    { u"usage.field_caption", u"%1$d giorni dall'installazione · %2$d con parole" },
    { u"usage.legend_nothing", u"Niente" },
    { u"usage.legend_busiest", u"Più intenso" },
    { u"history.search_placeholder", u"Cerca nella cronologia" },
    { u"history.no_matches", u"Nessun risultato per «%@»." },
    { u"history.unreadable", u"Impossibile aprire la tua cronologia." },
    { u"history.start_a_new_one", u"Iniziane una nuova" },
    { u"action.cancel", u"Annulla" },
    { u"action.reset", u"Ripristina" },
    { u"action.undo", u"Annulla modifica" },
    { u"action.dismiss", u"Chiudi" },
    { u"action.clear", u"Cancella" },
    { u"action.clear_search", u"Cancella ricerca" },
    { u"action.show_in_finder", u"Mostra nel file manager" },
    { u"action.delete_everything", u"Elimina tutto…" },
    { u"action.delete_everything_confirm", u"Elimina tutto" },
    { u"action.new_note", u"Nuova nota" },
    { u"error.invalid_credentials", u"Email e password non corrispondono a nessun account." },
    { u"error.unauthenticated", u"Accedi per continuare." },
    { u"error.token_expired", u"La sessione è scaduta. Accedi di nuovo." },
    { u"error.token_reused", u"La sessione è stata chiusa per sicurezza. Accedi di nuovo." },
    { u"error.email_taken", u"Questa email è già registrata." },
    { u"error.rate_limited", u"Troppe richieste. Riprova tra poco." },
    { u"error.payload_too_large", u"Questa registrazione è troppo lunga." },
    { u"error.provider_unavailable",
      u"Quillora non è riuscito a raggiungere il modello. Le tue parole non sono andate perse — "
      u"riprova." },
    { u"error.stream_truncated",
      u"La rifinitura si è interrotta, quindi le tue parole sono state inserite così come le hai "
      u"dette." },
    { u"error.transcription_failed", u"Quillora non è riuscito a sentire. Riprova." },
    { u"error.email_unverified",
      u"Conferma il tuo indirizzo email per usare il servizio Quillora. Controlla la posta in "
      u"arrivo." },
    { u"error.not_implemented",
      u"La rifinitura tramite il servizio Quillora non è ancora attiva." },
    { u"error.provider_timeout",
      u"Il modello ci ha messo troppo. Le tue parole sono state inserite così come le hai dette." },
    { u"error.generic", u"Qualcosa è andato storto." },
    { u"notes.search", u"Cerca nelle note" },
    { u"notes.open_note", u"Apri nota…" },
    { u"notes.no_match", u"Nessuna nota contiene «%@»." },
    { u"notes.start_writing", u"Inizia a scrivere." },
    { u"notes.nothing_written", u"Ancora niente di scritto." },
    { u"notes.not_set_up", u"La dettatura non è ancora configurata." },
    { u"notes.hold", u"Tieni premuto" },
    { u"notes.and_talk", u"e parla, oppure inizia semplicemente a scrivere." },
    { u"notes.set_up", u"Configura la dettatura" },
    { u"notes.select_to_format", u"Seleziona del testo per cambiarne l’aspetto." },
    { u"notes.more_actions", u"Altre azioni per questa nota" },
    { u"notes.indexing", u"Indicizzazione di %1$@ note su %2$@" },
    { u"notes.show_folder", u"Mostra la cartella delle note nel gestore di file" },
    { u"notes.type_here",
      u"Puoi già scrivere qui. Quillora ha bisogno del microfono e dell’accessibilità per prendere "
      u"la dettatura." },
};

} // namespace

// Returns a view of the table and not a copy, so a call costs the same however many rows there
// are. The caller owns nothing and must not free anything. The array has static storage duration,
// which means the view and pointers to its rows stay valid until the program ends. Because the
// element type is const, callers cannot edit a row through the view.
std::span<const StringRow> italianRows()
{
    // The array converts to a span that takes its length from the array type, so a row added to or
    // removed from the table is counted without a number to update here. Keeping the array at
    // namespace scope matters: were it an ordinary local variable of this function, the span would
    // point at storage that is gone once the function returns.
    return rows;
}

} // namespace Quillora::Internal
