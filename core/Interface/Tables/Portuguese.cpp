/*
 * Provides the interface texts in European Portuguese, as wording such as "palavra-passe" and
 * "gestor de ficheiros" shows. The texts sit in a constant array that is invisible to other source
 * files, and portugueseRows() returns a view over it. Callers share that one array and can only
 * read it, so calls from several threads need no locking.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// Several texts state facts that the program has to honour. usage.footnote says time saved is
// measured against typing at 40 words a minute: 400 words would take 10 minutes to type, so saying
// them in 3 saves 7. The rate is written into the sentence and not passed in, so a change to the
// calculation needs a change here too. Likewise error.stream_truncated and error.provider_timeout
// tell the user that the words went in as spoken, which holds only if the raw text has been
// inserted.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Mantém a tecla. Diz. Fica escrito." },
    { u"state.listening", u"A ouvir" },
    { u"state.transcribing", u"A escrever" },
    { u"state.polishing", u"A polir" },
    { u"state.failed", u"Não resultou" },
    { u"refused.secure_field", u"Não num campo de palavra-passe" },
    { u"refused.excluded_app", u"O Quillora está desligado aqui" },
    { u"refused.already_running", u"Já está a ouvir" },
    { u"room.home", u"Início" },
    { u"room.notes", u"Notas" },
    { u"room.history", u"Histórico" },
    { u"room.settings", u"Definições" },
    { u"action.sign_in", u"Iniciar sessão" },
    { u"action.sign_out", u"Terminar sessão" },
    { u"action.create_account", u"Criar uma conta" },
    { u"settings.interface_language", u"Idioma da interface" },
    { u"settings.interface_language_note",
      u"O que o Quillora te diz. O que tu dizes define-se em Idioma." },
    { u"account.not_signed_in", u"Sessão não iniciada" },
    { u"account.unreachable", u"Não foi possível contactar o Quillora" },
    { u"hud.microphone", u"Microfone do Quillora" },
    { u"hud.notebook", u"Caderno do Quillora" },
    { u"hud.notebook_hint", u"Abre a nota de hoje" },
    { u"hud.language", u"Idioma do ditado" },
    { u"hud.language_hint", u"Escolhe o idioma do próximo ditado" },
    { u"hud.settings", u"Definições do Quillora" },
    { u"notice.command_pressed", u"O Quillora carregou em %@." },
    { u"notice.snippet_replaced", u"Substituído «%@»." },
    { u"notice.capture_redirected",
      u"Não foi possível escrever isso. Está na tua área de transferência e no Histórico." },
    { u"notice.recording_kept", u"A sua gravação foi guardada para poder tentar de novo." },
    { u"action.try_again", u"Tentar de novo" },
    { u"history.kept_recordings", u"Gravações à espera de transcrição: %@" },
    { u"home.hero_overline", u"Em qualquer lado" },
    { u"home.hero_headline", u"As palavras aparecem onde já estavas a escrever." },
    { u"home.hero_headline_italic", u"já" },
    { u"home.hero_body",
      u"Mantém a tecla em qualquer app — uma mensagem, um commit, um documento — e fala. O "
      u"Quillora ouve-te neste computador, arruma a frase e escreve-a onde o teu cursor já "
      u"estava." },
    { u"usage.section_title", u"O que disseste" },
    { u"usage.empty", u"Ainda nada contado. Mantém a tecla e fala, e isto vai-se preenchendo." },
    { u"usage.footnote",
      u"Poupado é o tempo de escrever estas palavras a 40 palavras por minuto, menos o tempo que "
      u"passaste realmente a dizê-las." },
    { u"usage.words", u"Palavras" },
    { u"usage.day", u"Dia" },
    { u"usage.days", u"Dias" },
    { u"usage.saved", u"Poupado" },
    { u"usage.words_a_minute", u"Palavras por minuto" },
    { u"usage.field_caption", u"%1$d dias desde que o instalaste · %2$d com palavras" },
    { u"usage.legend_nothing", u"Nada" },
    { u"usage.legend_busiest", u"Mais ativo" },
    { u"history.search_placeholder", u"Pesquisar no histórico" },
    { u"history.no_matches", u"Nada corresponde a «%@»." },
    { u"history.unreadable", u"Não foi possível abrir o teu histórico." },
    { u"history.start_a_new_one", u"Começar um novo" },
    { u"action.cancel", u"Cancelar" },
    { u"action.reset", u"Repor" },
    { u"action.undo", u"Anular" },
    { u"action.dismiss", u"Fechar" },
    { u"action.clear", u"Limpar" },
    { u"action.clear_search", u"Limpar pesquisa" },
    { u"action.show_in_finder", u"Mostrar no gestor de ficheiros" },
    { u"action.delete_everything", u"Apagar tudo…" },
    { u"action.delete_everything_confirm", u"Apagar tudo" },
    { u"action.new_note", u"Nova nota" },
    { u"error.invalid_credentials",
      u"Esse email e essa palavra-passe não correspondem a nenhuma conta." },
    { u"error.unauthenticated", u"Inicia sessão para continuar." },
    { u"error.token_expired", u"A tua sessão expirou. Inicia sessão novamente." },
    { u"error.token_reused",
      u"A tua sessão foi terminada por segurança. Inicia sessão novamente." },
    { u"error.email_taken", u"Esse email já está registado." },
    { u"error.rate_limited", u"Demasiados pedidos. Tenta novamente daqui a pouco." },
    { u"error.payload_too_large", u"Essa gravação é demasiado longa." },
    { u"error.provider_unavailable",
      u"O Quillora não conseguiu contactar o modelo. As tuas palavras não se perderam — tenta "
      u"novamente." },
    { u"error.stream_truncated",
      u"O polimento foi interrompido, por isso as tuas palavras entraram tal como as disseste." },
    { u"error.transcription_failed", u"O Quillora não conseguiu ouvir isso. Tenta novamente." },
    { u"error.email_unverified",
      u"Confirma o teu endereço de email para usar o serviço Quillora. Vê a tua caixa de "
      u"entrada." },
    { u"error.not_implemented", u"O polimento através do serviço Quillora ainda não está ligado." },
    { u"error.provider_timeout",
      u"O modelo demorou demasiado. As tuas palavras entraram tal como as disseste." },
    { u"error.generic", u"Algo correu mal." },
};

} // namespace

// The result refers to storage that lives as long as the program, so it can be held in a
// longer-lived object without copying the rows. The function has external linkage while the array
// does not, which makes this the one point where the table leaves the file. Renaming or reshaping
// the array therefore affects nothing outside, provided this signature stays the same.
std::span<const StringRow> portugueseRows()
{
    // No loop or copy takes place here. The length is fixed by the number of initialisers above,
    // because the array is declared without an explicit size, and it reaches the caller as the
    // size of the span.
    return rows;
}

} // namespace Quillora::Internal
