/*
 * Carries the Spanish interface wording, in the usage of Spain, where a computer is an
 * "ordenador". It is pure data with a single accessor: spanishRows() returns a span over a
 * constant array private to this file, and the caller reads keys and texts from there. To change
 * what the user sees, edit the text of a row; the function needs no change.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// A row is a key, a comma and a text, and the comma carries weight: without it the compiler would
// join the two neighbouring literals into one string and the row would lose its separate text.
// Each key occurs once in the table, and nothing here checks for repeats, so look for an existing
// row before adding one. In usage.field_caption the first number is the days since installation
// and the second the days with words: 30 and 12 give "30 días desde que lo instalaste · 12 con
// palabras".
constexpr StringRow rows[] = {
    { u"app.tagline", u"Mantén la tecla. Dilo. Aparece escrito." },
    { u"state.listening", u"Escuchando" },
    { u"state.transcribing", u"Escribiéndolo" },
    { u"state.polishing", u"Puliéndolo" },
    { u"state.failed", u"No ha funcionado" },
    { u"refused.secure_field", u"No en un campo de contraseña" },
    { u"refused.excluded_app", u"Quillora está desactivado aquí" },
    { u"refused.already_running", u"Ya está escuchando" },
    { u"room.home", u"Inicio" },
    { u"room.notes", u"Notas" },
    { u"room.history", u"Historial" },
    { u"room.settings", u"Ajustes" },
    { u"action.sign_in", u"Iniciar sesión" },
    { u"action.sign_out", u"Cerrar sesión" },
    { u"action.create_account", u"Crear una cuenta" },
    { u"settings.interface_language", u"Idioma de la interfaz" },
    { u"settings.interface_language_note",
      u"Lo que Quillora te dice. Lo que tú dices se ajusta en Idioma." },
    { u"account.not_signed_in", u"Sin sesión iniciada" },
    { u"account.unreachable", u"No se ha podido conectar con Quillora" },
    { u"hud.microphone", u"Micrófono de Quillora" },
    { u"hud.notebook", u"Cuaderno de Quillora" },
    { u"hud.notebook_hint", u"Abre la nota de hoy" },
    { u"hud.language", u"Idioma del dictado" },
    { u"hud.language_hint", u"Elige el idioma del próximo dictado" },
    { u"hud.settings", u"Ajustes de Quillora" },
    { u"notice.command_pressed", u"Quillora ha pulsado %@." },
    { u"notice.snippet_replaced", u"Se ha sustituido «%@»." },
    { u"notice.capture_redirected",
      u"No se ha podido escribir. Está en tu portapapeles y en el Historial." },
    { u"notice.recording_kept",
      u"Tu grabación se ha guardado para que puedas volver a intentarlo." },
    { u"action.try_again", u"Reintentar" },
    { u"history.kept_recordings", u"Grabaciones pendientes de transcribir: %@" },
    { u"home.hero_overline", u"En cualquier sitio" },
    { u"home.hero_headline", u"Las palabras aparecen donde ya estabas escribiendo." },
    { u"home.hero_headline_italic", u"ya" },
    { u"home.hero_body",
      u"Mantén la tecla en cualquier app —un mensaje, un commit, un documento— y habla. Quillora "
      u"te oye en este ordenador, pule la frase y la escribe donde ya estaba tu cursor." },
    { u"usage.section_title", u"Lo que has dicho" },
    { u"usage.empty",
      u"Aún no hay nada contado. Mantén la tecla y habla, y esto se irá llenando." },
    { u"usage.footnote",
      u"Lo ahorrado es lo que tardarías en teclear estas palabras a 40 palabras por minuto, menos "
      u"el tiempo que realmente pasaste diciéndolas." },
    { u"usage.words", u"Palabras" },
    { u"usage.day", u"Día" },
    { u"usage.days", u"Días" },
    { u"usage.saved", u"Ahorrado" },
    { u"usage.words_a_minute", u"Palabras por minuto" },
    { u"usage.field_caption", u"%1$d días desde que lo instalaste · %2$d con palabras" },
    { u"usage.legend_nothing", u"Nada" },
    { u"usage.legend_busiest", u"Más activo" },
    { u"history.search_placeholder", u"Buscar en el historial" },
    { u"history.no_matches", u"Nada coincide con «%@»." },
    { u"history.unreadable", u"No se ha podido abrir tu historial." },
    { u"history.start_a_new_one", u"Empezar uno nuevo" },
    { u"action.cancel", u"Cancelar" },
    { u"action.reset", u"Restablecer" },
    { u"action.undo", u"Deshacer" },
    { u"action.dismiss", u"Descartar" },
    { u"action.clear", u"Borrar" },
    { u"action.clear_search", u"Borrar búsqueda" },
    { u"action.show_in_finder", u"Mostrar en el gestor de archivos" },
    { u"action.delete_everything", u"Eliminar todo…" },
    { u"action.delete_everything_confirm", u"Eliminar todo" },
    { u"action.new_note", u"Nota nueva" },
    { u"error.invalid_credentials",
      u"Ese correo y esa contraseña no coinciden con ninguna cuenta." },
    { u"error.unauthenticated", u"Inicia sesión para continuar." },
    { u"error.token_expired", u"Tu sesión ha caducado. Vuelve a iniciar sesión." },
    { u"error.token_reused", u"Tu sesión se ha cerrado por seguridad. Vuelve a iniciar sesión." },
    { u"error.email_taken", u"Ese correo ya está registrado." },
    { u"error.rate_limited", u"Demasiadas solicitudes. Vuelve a intentarlo en un momento." },
    { u"error.payload_too_large", u"Esa grabación es demasiado larga." },
    { u"error.provider_unavailable",
      u"Quillora no ha podido conectar con el modelo. Tus palabras no se han perdido; vuelve a "
      u"intentarlo." },
    { u"error.stream_truncated",
      u"El pulido se ha cortado, así que tus palabras se han escrito tal como las dijiste." },
    { u"error.transcription_failed", u"Quillora no ha podido oír eso. Vuelve a intentarlo." },
    { u"error.email_unverified",
      u"Confirma tu dirección de correo para usar el servicio de Quillora. Revisa tu bandeja de "
      u"entrada." },
    { u"error.not_implemented",
      u"El pulido a través del servicio de Quillora aún no está activado." },
    { u"error.provider_timeout",
      u"El modelo ha tardado demasiado. Tus palabras se han escrito tal como las dijiste." },
    { u"error.generic", u"Algo ha salido mal." },
};

} // namespace

// Exposes the table while keeping ownership with this file. Since the view is made of const rows,
// a caller that wants altered text, for example with a placeholder filled in, has to build its own
// string and leave the row as it is. The same template can then be used again with another value.
std::span<const StringRow> spanishRows()
{
    // Returning the array by name is enough, as std::span has a constructor for built-in arrays
    // that deduces the element count. Passing a bare pointer instead would lose that count and
    // force a separate length to be kept in step with the table.
    return rows;
}

} // namespace Quillora::Internal
