/*
 * Provides the French interface texts as key and wording pairs fixed at compile time, reachable
 * through one function that returns a view of them. Every string is a UTF-16 literal, and the
 * accented letters and typographic apostrophes are typed directly in the source. The compiler must
 * therefore read the file in the encoding it was saved in, or the wording would be garbled before
 * the program ever runs.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// "Annuler" can mean both cancel and undo, so action.cancel uses it alone and action.undo says
// "Annuler l’action"; shortening the second would give two actions the same label. The texts
// address the user as "vous", including imperatives such as "Maintenez" and "Réessayez", and new
// rows should keep that form. In history.kept_recordings the value follows a colon, so the
// sentence needs no agreement with it. Short pieces such as "se " in home.hero_body are joined to
// their neighbours by the compiler, giving "là où se trouvait"; the trailing space of each piece
// is what separates the words.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Maintenez la touche. Dites-le. C’est écrit." },
    { u"state.listening", u"À l’écoute" },
    { u"state.transcribing", u"Transcription en cours" },
    { u"state.polishing", u"Mise au propre" },
    { u"state.failed", u"Ça n’a pas marché" },
    { u"refused.secure_field", u"Pas dans un champ de mot de passe" },
    { u"refused.excluded_app", u"Quillora est désactivé ici" },
    { u"refused.already_running", u"Déjà à l’écoute" },
    { u"room.home", u"Accueil" },
    { u"room.notes", u"Notes" },
    { u"room.history", u"Historique" },
    { u"room.settings", u"Réglages" },
    { u"action.sign_in", u"Se connecter" },
    { u"action.sign_out", u"Se déconnecter" },
    { u"action.create_account", u"Créer un compte" },
    { u"settings.interface_language", u"Langue de l’interface" },
    { u"settings.interface_language_note",
      u"La langue dans laquelle Quillora vous parle. Celle que vous parlez se règle sous Langue." },
    { u"account.not_signed_in", u"Non connecté" },
    { u"account.unreachable", u"Impossible de joindre Quillora" },
    { u"hud.microphone", u"Micro de Quillora" },
    { u"hud.notebook", u"Carnet de Quillora" },
    { u"hud.notebook_hint", u"Ouvre la note du jour" },
    { u"hud.language", u"Langue de dictée" },
    { u"hud.language_hint", u"Choisit la langue de la prochaine dictée" },
    { u"hud.settings", u"Réglages de Quillora" },
    { u"notice.command_pressed", u"Quillora a appuyé sur %@." },
    { u"notice.snippet_replaced", u"« %@ » remplacé." },
    { u"notice.capture_redirected",
      u"Impossible de le saisir. C’est dans votre presse-papiers et dans l’Historique." },
    { u"notice.recording_kept",
      u"Votre enregistrement a été conservé pour que vous puissiez réessayer." },
    { u"action.try_again", u"Réessayer" },
    { u"history.kept_recordings", u"Enregistrements en attente de transcription : %@" },
    { u"home.hero_overline", u"Partout" },
    { u"home.hero_headline", u"Les mots arrivent là où vous étiez déjà en train d’écrire." },
    { u"home.hero_headline_italic", u"déjà" },
    { u"home.hero_body",
      u"Maintenez la touche dans n’importe quelle app — un message, un commit, un document — et "
      u"parlez. Quillora vous entend sur cet ordinateur, met la phrase au propre et la tape là où "
      u"se "
      u"trouvait déjà votre curseur." },
    { u"usage.section_title", u"Ce que vous avez dit" },
    { u"usage.empty",
      u"Rien de compté pour l’instant. Maintenez la touche et parlez, et ceci se remplira." },
    { u"usage.footnote",
      u"Le temps gagné correspond à ces mots tapés à 40 mots par minute, moins le temps réellement "
      u"passé à les dire." },
    { u"usage.words", u"Mots" },
    { u"usage.day", u"Jour" },
    { u"usage.days", u"Jours" },
    { u"usage.saved", u"Gagné" },
    { u"usage.words_a_minute", u"Mots par minute" },
    { u"usage.field_caption", u"%1$d jours depuis l'installation · %2$d avec des mots" },
    { u"usage.legend_nothing", u"Rien" },
    { u"usage.legend_busiest", u"Le plus actif" },
    { u"history.search_placeholder", u"Rechercher dans l’historique" },
    { u"history.no_matches", u"Rien ne correspond à « %@ »." },
    { u"history.unreadable", u"Impossible d’ouvrir votre historique." },
    { u"history.start_a_new_one", u"En commencer un nouveau" },
    { u"action.cancel", u"Annuler" },
    { u"action.reset", u"Réinitialiser" },
    { u"action.undo", u"Annuler l’action" },
    { u"action.dismiss", u"Fermer" },
    { u"action.clear", u"Effacer" },
    { u"action.clear_search", u"Effacer la recherche" },
    { u"action.show_in_finder", u"Afficher dans le gestionnaire de fichiers" },
    { u"action.delete_everything", u"Tout supprimer…" },
    { u"action.delete_everything_confirm", u"Tout supprimer" },
    { u"action.new_note", u"Nouvelle note" },
    { u"error.invalid_credentials",
      u"Cette adresse e-mail et ce mot de passe ne correspondent à aucun compte." },
    { u"error.unauthenticated", u"Connectez-vous pour continuer." },
    { u"error.token_expired", u"Votre session a expiré. Reconnectez-vous." },
    { u"error.token_reused", u"Votre session a été fermée par sécurité. Reconnectez-vous." },
    { u"error.email_taken", u"Cette adresse e-mail est déjà enregistrée." },
    { u"error.rate_limited", u"Trop de requêtes. Réessayez dans un instant." },
    { u"error.payload_too_large", u"Cet enregistrement est trop long." },
    { u"error.provider_unavailable",
      u"Quillora n’a pas pu joindre le modèle. Vos mots ne sont pas perdus — réessayez." },
    { u"error.stream_truncated",
      u"La mise au propre a été interrompue : vos mots ont été saisis tels que vous les avez "
      u"dits." },
    { u"error.transcription_failed", u"Quillora n’a pas pu entendre cela. Réessayez." },
    { u"error.email_unverified",
      u"Confirmez votre adresse e-mail pour utiliser le service Quillora. Consultez votre boîte de "
      u"réception." },
    { u"error.not_implemented",
      u"La mise au propre par le service Quillora n’est pas encore activée." },
    { u"error.provider_timeout",
      u"Le modèle a mis trop de temps. Vos mots ont été saisis tels que vous les avez dits." },
    { u"error.generic", u"Une erreur est survenue." },
};

} // namespace

// Callers get the complete table in one call and can walk it as often as they like, since nothing
// is consumed or cached. The result is the same at any point in the program, even while other
// static objects are still being constructed, because the rows are constants that need no
// initialisation at run time.
std::span<const StringRow> frenchRows()
{
    // Converting the array gives a span of dynamic extent, so the number of rows is not part of
    // the return type. The table can grow or shrink without changing the function's signature.
    return rows;
}

} // namespace Quillora::Internal
