/*
 * Answers questions about a style category from constant tables, and finds the category for a
 * stored name or an application id. The per-category tables are indexed by the enumerator's
 * numeric value, so the order of their rows is tied to the order of the enum. The id lookup runs
 * the other way: on first use the id sets of the categories are turned into one hash, and later
 * lookups read that hash. The tables are not changed after they are built.
 */
#include "Style/StyleCategory.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// The pointers refer to string literals, which live as long as the program, so a row owns nothing
// and the accessors build a fresh QString on each call.
struct CategoryInfo {
    const char16_t *raw;
    const char16_t *title;
    const char16_t *banner;
    StyleRegister defaultRegister;
};

// The value must lie between 0 and 5, as it becomes the index unchecked. A new category needs a
// row at the same position here, in the id sets and in the preview sentences. Raising an array
// size without adding the row still compiles and leaves an empty entry, here with null pointers.
const CategoryInfo &info(StyleCategory value)
{
    static const std::array<CategoryInfo, 6> table { {
        { u"code", u"Terminals & editors",
          u"The model never sees a command line unless you send it there.", StyleRegister::off },
        { u"messages", u"People you know", u"The apps you write to them in.",
          StyleRegister::verbatim },
        { u"workChat", u"Colleagues", u"Where the writing is work.", StyleRegister::clean },
        { u"emailAndDocs", u"Things that get read later", u"Mail and documents.",
          StyleRegister::formal },
        { u"everythingElse", u"Everywhere else", u"Browsers, and every app with no placement yet.",
          StyleRegister::clean },
        { u"notes", u"Notes", u"Dictation into Quillora itself.", StyleRegister::clean },
    } };
    return table[static_cast<size_t>(value)];
}

// Each id is read up to its terminating zero. An id repeated within one list is stored once.
QSet<QString> makeSet(std::initializer_list<const char16_t *> ids)
{
    QSet<QString> set;
    for (const char16_t *id : ids)
        set.insert(QString::fromUtf16(id));
    return set;
}

} // namespace

QString toString(StyleCategory value)
{
    return QString::fromUtf16(info(value).raw);
}

// Inverse of toString, found by comparing with each category's text in turn. The match is exact
// and case-sensitive: "workChat" is found, "workchat" and an empty string give nullopt. Changing a
// raw text in the table therefore makes strings written with the old one unrecognised.
std::optional<StyleCategory> styleCategoryFromString(const QString &raw)
{
    for (StyleCategory value : StyleCategories::allCases) {
        if (toString(value) == raw)
            return value;
    }
    return std::nullopt;
}

QString title(StyleCategory value)
{
    return QString::fromUtf16(info(value).title);
}

QString banner(StyleCategory value)
{
    return QString::fromUtf16(info(value).banner);
}

StyleRegister defaultRegister(StyleCategory value)
{
    return info(value).defaultRegister;
}

// Notes is dictation into Quillora itself, so no other application belongs to it and its id set
// below is empty.
bool isAppCategory(StyleCategory value)
{
    return value != StyleCategory::notes;
}

// The reference stays valid until the program ends. Ids are compared as whole, case-sensitive
// strings, so they must be spelled exactly as the system reports them. An id belongs in one set
// only, because the reverse table can hold a single category for it.
const QSet<QString> &bundleIDs(StyleCategory value)
{
    static const std::array<QSet<QString>, 6> sets {
        makeSet({ u"com.apple.Terminal", u"com.googlecode.iterm2", u"dev.warp.Warp",
                  u"com.microsoft.VSCode", u"com.todesktop.230313mzl4w4u92", u"com.sublimetext.4",
                  u"com.apple.dt.Xcode", u"com.jetbrains.WebStorm", u"com.jetbrains.intellij",
                  u"com.jetbrains.pycharm", u"com.jetbrains.goland", u"com.jetbrains.PhpStorm",
                  u"com.google.android.studio", u"com.github.GitHubClient",
                  u"org.jkiss.dbeaver.core.product",
                  // A terminal of both desktops, by its desktop id here.
                  u"Alacritty" }),
        makeSet({ u"net.whatsapp.WhatsApp", u"ru.keepcoder.Telegram", u"com.tdesktop.Telegram",
                  u"com.apple.MobileSMS", u"com.hnc.Discord", u"com.apple.FaceTime",
                  u"org.whispersystems.signal-desktop",
                  // The same kind of application by its desktop id on Linux.
                  u"org.telegram.desktop", u"com.discordapp.Discord", u"org.signal.Signal",
                  u"com.github.eneshecan.WhatsAppForLinux", u"com.github.xeco23.WasIstLos",
                  u"com.rtosta.zapzap" }),
        makeSet({ u"com.tinyspeck.slackmacgap", u"com.microsoft.teams2", u"us.zoom.xos",
                  u"notion.id", u"com.linear", u"com.slack.Slack",
                  u"com.github.IsmaelMartinez.teams_for_linux" }),
        makeSet({ u"com.apple.mail", u"com.microsoft.Outlook", u"com.readdle.smartemail-Mac",
                  u"com.superhuman.electron", u"com.google.drivefs.shortcuts.docs",
                  u"com.apple.iWork.Pages" }),
        makeSet({ u"com.google.Chrome", u"com.apple.Safari", u"org.mozilla.firefox",
                  u"company.thebrowser.Browser", u"com.brave.Browser", u"com.microsoft.edgemac" }),
        QSet<QString> {},
    };
    return sets[static_cast<size_t>(value)];
}

QString previewSentence(StyleCategory value, QStringView interfaceLanguageCode)
{
    // English, German, Spanish, Portuguese per category.
    static const std::array<std::array<const char16_t *, 4>, 6> sentences { {
        { u"um cd into the project folder and then run npm test",
          u"ähm geh in den projektordner und führ dann npm test aus",
          u"eh entra en la carpeta del proyecto y luego ejecuta npm test",
          u"hum entra na pasta do projeto e depois corre npm test" },
        { u"hey we was gonna grab food later you wanna come",
          u"hey wir wollten nachher was essen willst du mit",
          u"oye íbamos a comer algo luego te apuntas",
          u"olha íamos comer qualquer coisa mais logo queres vir" },
        { u"so i pushed the fix but it dont work on staging",
          u"also ich hab den fix gepusht aber auf staging geht er nicht",
          u"bueno subí el fix pero en staging no va",
          u"então fiz push do fix mas no staging não funciona" },
        { u"hi zeb thanks for the deck theres a couple things that dont sit right",
          u"hallo zeb danke für das deck da sind ein paar sachen die nicht passen",
          u"hola zeb gracias por la presentación hay un par de cosas que no cuadran",
          u"olá zeb obrigado pelo deck há umas coisas que não me parecem bem" },
        { u"me and oona both tried the export and it just spins forever",
          u"ich und oona haben den export probiert und der dreht sich ewig",
          u"oona y yo probamos la exportación y se queda dando vueltas",
          u"eu e a oona tentámos a exportação e fica só a rodar" },
        { u"idea um let people pin a note to the top of the list",
          u"idee ähm lass die leute eine notiz oben anpinnen",
          u"idea eh que la gente pueda fijar una nota arriba",
          u"ideia hum deixar as pessoas fixar uma nota no topo" },
    } };
    // English is the column for every code not matched below. The whole code is compared, so "de"
    // selects German but "de-AT" stays with English.
    size_t column = 0;
    if (interfaceLanguageCode == u"de")
        column = 1;
    else if (interfaceLanguageCode == u"es")
        column = 2;
    else if (interfaceLanguageCode == u"pt")
        column = 3;
    // The row is the category and the column the language: emailAndDocs with "de" reads row 3,
    // column 1, the sentence starting "hallo zeb".
    return QString::fromUtf16(sentences[static_cast<size_t>(value)][column]);
}

namespace StyleCategories {

const QHash<QString, StyleCategory> &shippedPlacements()
{
    // A function-local static: initialised once, thread-safe.
    static const QHash<QString, StyleCategory> table = [] {
        QHash<QString, StyleCategory> result;
        for (StyleCategory category : allCases) {
            // Inserting an existing key replaces its value, so an id listed under two categories
            // would end up with the one that comes later in allCases.
            for (const QString &id : bundleIDs(category))
                result.insert(id, category);
        }
        return result;
    }();
    return table;
}

// An unlisted id gives nullopt rather than everythingElse, so a caller can tell "no placement"
// from a deliberate one: "com.google.Chrome" is listed and returns everythingElse.
std::optional<StyleCategory> shipped(const QString &bundleID)
{
    const auto &table = shippedPlacements();
    const auto it = table.constFind(bundleID);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace StyleCategories

} // namespace Quillora
