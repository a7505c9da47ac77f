/*
 * Holds the Ukrainian interface texts as a constant array and exposes it through one function that
 * returns a span over it. Each row pairs a language-neutral key with its Ukrainian text, and a
 * lookup by key depends on the key being spelled exactly as in the other tables. The rows follow
 * the same order as the Swedish ones, which makes a row left out of one table easy to spot.
 * Nothing is computed or copied when the rows are requested.
 */
#include "Interface/Tables/StringTables.h"

namespace Quillora::Internal {

namespace {

// A key occurs once in this table; keep it so, since a second row with the same key would make the
// result depend on how the rows are searched. The quotation marks around %@ belong to the
// translation, so they are «» here and ”” in Swedish. usage.footnote states a rule in words: 400
// words at 40 a minute are 10 minutes of typing, and if saying them took 3, then 7 are saved. If
// the rate used for that figure changes, this text has to change in every language. "вже" in
// home.hero_headline_italic repeats a word of home.hero_headline and must keep matching it.
constexpr StringRow rows[] = {
    { u"app.tagline", u"Утримуйте клавішу. Скажіть. З’явиться написаним." },
    { u"state.listening", u"Слухає" },
    { u"state.transcribing", u"Записує" },
    { u"state.polishing", u"Упорядковує" },
    { u"state.failed", u"Не вдалося" },
    { u"refused.secure_field", u"Не в поле пароля" },
    { u"refused.excluded_app", u"Quillora тут вимкнено" },
    { u"refused.already_running", u"Уже слухає" },
    { u"room.home", u"Головна" },
    { u"room.notes", u"Нотатки" },
    { u"room.history", u"Історія" },
    { u"room.settings", u"Налаштування" },
    { u"action.sign_in", u"Увійти" },
    { u"action.sign_out", u"Вийти" },
    { u"action.create_account", u"Створити обліковий запис" },
    { u"settings.interface_language", u"Мова інтерфейсу" },
    { u"settings.interface_language_note",
      u"Цією мовою Quillora говорить до вас. Мову, якою говорите ви, задають у розділі «Мова»." },
    { u"account.not_signed_in", u"Вхід не виконано" },
    { u"account.unreachable", u"Не вдалося зв’язатися з Quillora" },
    { u"hud.microphone", u"Мікрофон Quillora" },
    { u"hud.notebook", u"Блокнот Quillora" },
    { u"hud.notebook_hint", u"Відкриває сьогоднішню нотатку" },
    { u"hud.language", u"Мова диктування" },
    { u"hud.language_hint", u"Обирає мову наступного диктування" },
    { u"hud.settings", u"Налаштування Quillora" },
    { u"notice.command_pressed", u"Quillora натиснув %@." },
    { u"notice.snippet_replaced", u"Замінено «%@»." },
    { u"notice.capture_redirected",
      u"Не вдалося надрукувати. Текст у буфері обміну та в Історії." },
    { u"notice.recording_kept", u"Запис збережено, можна спробувати ще раз." },
    { u"action.try_again", u"Повторити" },
    { u"history.kept_recordings", u"Записи, що чекають на розшифрування: %@" },
    { u"home.hero_overline", u"Будь-де" },
    { u"home.hero_headline", u"Слова з’являються там, де ви вже друкували." },
    { u"home.hero_headline_italic", u"вже" },
    { u"home.hero_body",
      u"Утримуйте клавішу в будь-якій програмі — повідомлення, коміт, документ — і говоріть. "
      u"Quillora чує вас на цьому компʼютері, упорядковує речення й друкує його там, де вже був "
      u"курсор." },
    { u"usage.section_title", u"Що ви сказали" },
    { u"usage.empty",
      u"Ще нічого не пораховано. Утримуйте клавішу й говоріть — і тут з’являться цифри." },
    { u"usage.footnote",
      u"Заощаджено — це час набору цих слів зі швидкістю 40 слів на хвилину мінус час, який ви "
      u"насправді витратили на їх вимову." },
    { u"usage.words", u"Слова" },
    { u"usage.day", u"День" },
    { u"usage.days", u"Дні" },
    { u"usage.saved", u"Заощаджено" },
    { u"usage.words_a_minute", u"Слів за хвилину" },
    { u"usage.field_caption", u"%1$d днів від встановлення · %2$d зі словами" },
    { u"usage.legend_nothing", u"Нічого" },
    { u"usage.legend_busiest", u"Найбільше" },
    { u"history.search_placeholder", u"Пошук в історії" },
    { u"history.no_matches", u"Нічого не знайдено за запитом «%@»." },
    { u"history.unreadable", u"Не вдалося відкрити історію." },
    { u"history.start_a_new_one", u"Почати нову" },
    { u"action.cancel", u"Скасувати" },
    { u"action.reset", u"Скинути" },
    { u"action.undo", u"Відмінити дію" },
    { u"action.dismiss", u"Закрити" },
    { u"action.clear", u"Очистити" },
    { u"action.clear_search", u"Очистити пошук" },
    { u"action.show_in_finder", u"Показати у файловому менеджері" },
    { u"action.delete_everything", u"Видалити все…" },
    { u"action.delete_everything_confirm", u"Видалити все" },
    { u"action.new_note", u"Нова нотатка" },
    { u"error.invalid_credentials",
      u"Ця адреса пошти й пароль не відповідають жодному обліковому запису." },
    { u"error.unauthenticated", u"Увійдіть, щоб продовжити." },
    { u"error.token_expired", u"Сеанс закінчився. Увійдіть знову." },
    { u"error.token_reused", u"Сеанс завершено з міркувань безпеки. Увійдіть знову." },
    { u"error.email_taken", u"Ця адреса пошти вже зареєстрована." },
    { u"error.rate_limited", u"Забагато запитів. Спробуйте трохи згодом." },
    { u"error.payload_too_large", u"Цей запис задовгий." },
    { u"error.provider_unavailable",
      u"Quillora не вдалося зв’язатися з моделлю. Ваші слова не втрачено — спробуйте ще раз." },
    { u"error.stream_truncated",
      u"Обробку перервано, тому слова вставлено так, як ви їх сказали." },
    { u"error.transcription_failed", u"Quillora не розчув. Спробуйте ще раз." },
    { u"error.email_unverified",
      u"Підтвердьте адресу пошти, щоб користуватися сервісом Quillora. Перевірте вхідні." },
    { u"error.not_implemented", u"Обробку через сервіс Quillora ще не ввімкнено." },
    { u"error.provider_timeout",
      u"Модель відповідала задовго. Слова вставлено так, як ви їх сказали." },
    { u"error.generic", u"Щось пішло не так." },
};

} // namespace

// Defined outside the unnamed namespace so that it links with its declaration in StringTables.h,
// while the array stays private. That privacy is what lets several tables use the name rows
// without clashing.
std::span<const StringRow> ukrainianRows()
{
    // Only a pointer and a length are returned, so calling this repeatedly costs next to nothing
    // and gives the same rows each time. The elements are const, so a caller cannot alter a text
    // for others.
    return rows;
}

} // namespace Quillora::Internal
