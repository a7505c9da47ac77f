/*
 * Makes the Russian interface wording available as a read-only list of key and text pairs. The
 * compiler builds the list and russianRows() merely points at it, so reading it has no side
 * effects and gives the same answer on each call. Substituting values into texts that contain
 * placeholders happens after the rows have left this file.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// history.kept_recordings puts its number after a colon, so the noun does not have to agree with
// it: 1 and 5 both fit "Записи, ожидающие расшифровки: %@". Keep that shape, since Russian nouns
// change form with the count. action.cancel and action.undo share a verb, and only the added
// "действие" tells them apart. The Cyrillic text is stored directly in the source, so the compiler
// must read the file in the encoding it is saved in, or the strings come out garbled.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Удерживайте клавишу. Скажите. Появится написанным." },
    { u"state.listening", u"Слушаю" },
    { u"state.transcribing", u"Записываю" },
    { u"state.polishing", u"Привожу в порядок" },
    { u"state.failed", u"Не получилось" },
    { u"refused.secure_field", u"Не в поле пароля" },
    { u"refused.excluded_app", u"Quillora здесь выключен" },
    { u"refused.already_running", u"Уже слушаю" },
    { u"room.home", u"Главная" },
    { u"room.notes", u"Заметки" },
    { u"room.history", u"История" },
    { u"room.settings", u"Настройки" },
    { u"action.sign_in", u"Войти" },
    { u"action.sign_out", u"Выйти" },
    { u"action.create_account", u"Создать аккаунт" },
    { u"settings.interface_language", u"Язык интерфейса" },
    { u"settings.interface_language_note",
      u"На этом языке Quillora говорит с вами. Язык, на котором говорите вы, задаётся в разделе "
      u"«Язык»." },
    { u"account.not_signed_in", u"Вход не выполнен" },
    { u"account.unreachable", u"Не удалось связаться с Quillora" },
    { u"hud.microphone", u"Микрофон Quillora" },
    { u"hud.notebook", u"Блокнот Quillora" },
    { u"hud.notebook_hint", u"Открывает сегодняшнюю заметку" },
    { u"hud.language", u"Язык диктовки" },
    { u"hud.language_hint", u"Выбирает язык следующей диктовки" },
    { u"hud.settings", u"Настройки Quillora" },
    { u"notice.command_pressed", u"Quillora нажал %@." },
    { u"notice.snippet_replaced", u"Заменено «%@»." },
    { u"notice.capture_redirected", u"Не удалось напечатать. Текст в буфере обмена и в Истории." },
    { u"notice.recording_kept", u"Запись сохранена, можно попробовать ещё раз." },
    { u"action.try_again", u"Повторить" },
    { u"history.kept_recordings", u"Записи, ожидающие расшифровки: %@" },
    { u"home.hero_overline", u"Где угодно" },
    { u"home.hero_headline", u"Слова появляются там, где вы уже печатали." },
    { u"home.hero_headline_italic", u"уже" },
    { u"home.hero_body",
      u"Удерживайте клавишу в любом приложении — сообщение, коммит, документ — и говорите. "
      u"Quillora слышит вас на этом компьютере, приводит фразу в порядок и печатает её там, где "
      u"уже стоял "
      u"курсор." },
    { u"usage.section_title", u"Что вы сказали" },
    { u"usage.empty",
      u"Пока ничего не посчитано. Удерживайте клавишу и говорите — и здесь появятся цифры." },
    { u"usage.footnote",
      u"Сэкономлено — это время набора этих слов со скоростью 40 слов в минуту за вычетом времени, "
      u"которое вы на самом деле их произносили." },
    { u"usage.words", u"Слова" },
    { u"usage.day", u"День" },
    { u"usage.days", u"Дни" },
    { u"usage.saved", u"Сэкономлено" },
    { u"usage.words_a_minute", u"Слов в минуту" },
    { u"usage.field_caption", u"%1$d дней с момента установки · %2$d со словами" },
    { u"usage.legend_nothing", u"Ничего" },
    { u"usage.legend_busiest", u"Больше всего" },
    { u"history.search_placeholder", u"Поиск по истории" },
    { u"history.no_matches", u"Ничего не найдено по запросу «%@»." },
    { u"history.unreadable", u"Не удалось открыть историю." },
    { u"history.start_a_new_one", u"Начать новую" },
    { u"action.cancel", u"Отменить" },
    { u"action.reset", u"Сбросить" },
    { u"action.undo", u"Отменить действие" },
    { u"action.dismiss", u"Закрыть" },
    { u"action.clear", u"Очистить" },
    { u"action.clear_search", u"Очистить поиск" },
    { u"action.show_in_finder", u"Показать в файловом менеджере" },
    { u"action.delete_everything", u"Удалить всё…" },
    { u"action.delete_everything_confirm", u"Удалить всё" },
    { u"action.new_note", u"Новая заметка" },
    { u"error.invalid_credentials",
      u"Этот адрес почты и пароль не подходят ни к одному аккаунту." },
    { u"error.unauthenticated", u"Войдите, чтобы продолжить." },
    { u"error.token_expired", u"Сеанс истёк. Войдите снова." },
    { u"error.token_reused", u"Сеанс завершён ради безопасности. Войдите снова." },
    { u"error.email_taken", u"Этот адрес почты уже зарегистрирован." },
    { u"error.rate_limited", u"Слишком много запросов. Попробуйте чуть позже." },
    { u"error.payload_too_large", u"Эта запись слишком длинная." },
    { u"error.provider_unavailable",
      u"Quillora не удалось связаться с моделью. Ваши слова не потеряны — попробуйте снова." },
    { u"error.stream_truncated",
      u"Обработка прервалась, поэтому слова вставлены так, как вы их сказали." },
    { u"error.transcription_failed", u"Quillora не расслышал. Попробуйте снова." },
    { u"error.email_unverified",
      u"Подтвердите адрес почты, чтобы пользоваться сервисом Quillora. Проверьте входящие." },
    { u"error.not_implemented", u"Обработка через сервис Quillora пока не включена." },
    { u"error.provider_timeout",
      u"Модель отвечала слишком долго. Слова вставлены так, как вы их сказали." },
    { u"error.generic", u"Что-то пошло не так." },
};

} // namespace

// Callers get the rows in declaration order and should match on the key, not on a position:
// inserting a row shifts the index of those after it. The function takes no argument and consults
// no current language setting, so the decision to use Russian has to be made before it is called.
std::span<const StringRow> russianRows()
{
    // What is returned is a small value holding an address and a count, cheap to pass around by
    // copy. Copies of it all refer to the same rows, and destroying one has no effect on the
    // table.
    return rows;
}

} // namespace Quillora::Internal
