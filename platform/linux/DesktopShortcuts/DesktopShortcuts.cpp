/*
 * Collects the keyboard shortcuts a Linux desktop has already taken, as records of key code,
 * modifier mask and readable title. The environment decides which desktop is read: KDE's shortcut
 * file, Xfce's XML channel, or GSettings schemas for Cinnamon and GNOME. Each reader extracts
 * shortcut texts with their titles and passes them to record(), which picks the GTK or Qt notation
 * and resolves key names through the X key map. A text that cannot be resolved yields no record
 * and does not stop the rest.
 */
#include "DesktopShortcuts.h"

#include "linux/Keys/X11KeyMap.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <map>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace DesktopShortcuts {

namespace {

// The modifier bits of a record, as the shortcut rules read them.
constexpr std::int64_t commandBit = 0x100000;
constexpr std::int64_t shiftBit = 0x20000;
constexpr std::int64_t optionBit = 0x80000;
constexpr std::int64_t controlBit = 0x40000;

// An unknown name gives nothing rather than zero, so that gtkRecord() drops the whole shortcut
// instead of recording it with a modifier too few.
std::optional<std::int64_t> gtkModifier(const QString &name)
{
    static const std::map<QString, std::int64_t> modifiers = {
        { u"super"_s, commandBit },   { u"meta"_s, commandBit }, { u"mod4"_s, commandBit },
        { u"control"_s, controlBit }, { u"ctrl"_s, controlBit }, { u"ctl"_s, controlBit },
        { u"primary"_s, controlBit }, { u"alt"_s, optionBit },   { u"mod1"_s, optionBit },
        { u"shift"_s, shiftBit },     { u"shft"_s, shiftBit },
    };
    const auto it = modifiers.find(name.toLower());
    if (it == modifiers.end())
        return std::nullopt;
    return it->second;
}

// Serves qtRecord() twice: for the modifiers before the key, and to find out whether the last part
// is itself a modifier.
std::optional<std::int64_t> qtModifier(const QString &name)
{
    static const std::map<QString, std::int64_t> modifiers = {
        { u"meta"_s, commandBit }, { u"super"_s, commandBit }, { u"ctrl"_s, controlBit },
        { u"alt"_s, optionBit },   { u"shift"_s, shiftBit },
    };
    const auto it = modifiers.find(name.toLower());
    if (it == modifiers.end())
        return std::nullopt;
    return it->second;
}

// The left key of a modifier, for a shortcut that is the modifier alone ("Meta").
unsigned long loneModifierKeysym(std::int64_t bit)
{
    switch (bit) {
    case commandBit:
        return XK_Super_L;
    case controlBit:
        return XK_Control_L;
    case optionBit:
        return XK_Alt_L;
    // Shift is the one remaining bit that qtModifier() can return.
    default:
        return XK_Shift_L;
    }
}

// The rule key code of a key named as X names it ("space", "F2", "Super_L"), in either case.
std::optional<KeyCode> keyNamed(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    // X key names are case-sensitive, so the spelling as given goes first: "Super_L" is found at
    // once, while "SPACE" is found only in lower case.
    KeySym sym = XStringToKeysym(name.toLatin1().constData());
    if (sym == NoSymbol)
        sym = XStringToKeysym(name.toLower().toLatin1().constData());
    if (sym == NoSymbol)
        return std::nullopt;
    KeySym lower = sym;
    KeySym upper = sym;
    // Letters are looked up by their lower-case symbol, so "T" and "t" lead to the same key code.
    XConvertCase(sym, &lower, &upper);
    return X11::KeyMap::ruleCodeForKeysym(lower);
}

// Qt's names of the keys whose X names differ.
QString xNameOfQtKey(const QString &name)
{
    static const std::map<QString, QString> names = {
        { u"esc"_s, u"Escape"_s },     { u"del"_s, u"Delete"_s },
        { u"ins"_s, u"Insert"_s },     { u"pgup"_s, u"Prior"_s },
        { u"pgdown"_s, u"Next"_s },    { u"backspace"_s, u"BackSpace"_s },
        { u"enter"_s, u"KP_Enter"_s }, { u"capslock"_s, u"Caps_Lock"_s },
        { u"space"_s, u"space"_s },    { u"print"_s, u"Print"_s },
        { u"`"_s, u"grave"_s },        { u"-"_s, u"minus"_s },
        { u"="_s, u"equal"_s },        { u"["_s, u"bracketleft"_s },
        { u"]"_s, u"bracketright"_s }, { u"\\"_s, u"backslash"_s },
        { u";"_s, u"semicolon"_s },    { u"'"_s, u"apostrophe"_s },
        { u","_s, u"comma"_s },        { u"."_s, u"period"_s },
        { u"/"_s, u"slash"_s },
    };
    // Names not in the table pass through unchanged, so "F5" or "T" reach keyNamed() as written,
    // while "PgUp" becomes "Prior".
    const auto it = names.find(name.toLower());
    return it == names.end() ? name : it->second;
}

std::optional<SystemHotkeyRecord> makeRecord(KeyCode keycode, std::int64_t mask,
                                             const QString &title)
{
    return SystemHotkeyRecord { 0, keycode, mask, true, title };
}

// Strips leading "<...>" groups one at a time and takes the rest as the key. "<Primary><Alt>t"
// gives 0x40000 | 0x80000 = 0xC0000 and the key "t". An unclosed group, an unknown modifier or a
// missing key gives no record.
std::optional<SystemHotkeyRecord> gtkRecord(QString text, const QString &title)
{
    std::int64_t mask = 0;
    while (text.startsWith(u'<')) {
        const qsizetype close = text.indexOf(u'>');
        if (close < 0)
            return std::nullopt;
        const auto bit = gtkModifier(text.mid(1, close - 1));
        if (!bit)
            return std::nullopt;
        mask |= *bit;
        text = text.mid(close + 1);
    }
    const auto key = keyNamed(text.trimmed());
    if (!key)
        return std::nullopt;
    return makeRecord(*key, mask, title);
}

// Takes the last part between plus signs as the key and the parts before it as modifiers:
// "Meta+Shift+S" gives 0x100000 | 0x20000 = 0x120000 and the key "S".
std::optional<SystemHotkeyRecord> qtRecord(const QString &text, const QString &title)
{
    QStringList parts = text.split(u'+');
    // "Ctrl++": the key itself is the plus sign.
    if (text.endsWith(u"++"_s)) {
        // Splitting "Ctrl++" as it stands would give "Ctrl" and two empty parts. Cutting the last
        // two characters leaves "Ctrl", and the key is added under its X name.
        parts = text.left(text.size() - 2).split(u'+');
        parts.append(u"plus"_s);
    }
    if (parts.isEmpty() || parts.last().isEmpty())
        return std::nullopt;
    std::int64_t mask = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const auto bit = qtModifier(parts[i]);
        if (!bit)
            return std::nullopt;
        mask |= *bit;
    }
    const QString keyName = parts.last();
    // A modifier in last place is the key itself, and its own bit is kept out of the mask. "Meta"
    // becomes the left Super key with mask 0, and "Ctrl+Shift" the left Shift key with the Control
    // bit.
    if (const auto lone = qtModifier(keyName)) {
        const auto key = X11::KeyMap::ruleCodeForKeysym(loneModifierKeysym(*lone));
        if (!key)
            return std::nullopt;
        return makeRecord(*key, mask & ~*lone, title);
    }
    const auto key = keyNamed(xNameOfQtKey(keyName));
    if (!key)
        return std::nullopt;
    return makeRecord(*key, mask, title);
}

// Builds the title of a record. Schema summaries may end in a full stop, which would look wrong
// inside the quotes: "Lock screen." under GNOME becomes GNOME's “Lock screen”.
QString named(const QString &desktop, QString action)
{
    action = action.trimmed();
    while (action.endsWith(u'.'))
        action.chop(1);
    return desktop + u"'s “"_s + action + u"”"_s;
}

// KConfig's escapes in a value.
QString unescapedKdeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        // Both characters are consumed in one pass, so an escaped backslash followed by "t" stays
        // a backslash and a "t" and does not turn into a tab.
        const QChar next = value[++i];
        if (next == u't')
            out.append(u'\t');
        else if (next == u'n')
            out.append(u'\n');
        else if (next == u's')
            out.append(u' ');
        else
            out.append(next);
    }
    return out;
}

// "close_window_key" as Xfce's settings show it: "Close window".
QString xfwmActionTitle(QString action)
{
    if (action.endsWith(u"_key"_s))
        action.chop(4);
    action.replace(u'_', u' ');
    if (!action.isEmpty())
        action[0] = action[0].toUpper();
    return action;
}

// Gives up one reference, so a GObjectPointer must be handed a reference of its own, as the
// g_settings_new_full() and backend constructor results are.
struct GObjectDeleter {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T> using GObjectPointer = std::unique_ptr<T, GObjectDeleter>;

// GLib returns null for an absent text, such as a key without a summary; here that becomes an
// empty string.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Every accelerator one key holds: a list of them or a single one.
QStringList accelerators(GVariant *value)
{
    QStringList out;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar **strings = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i)
            out.append(QString::fromUtf8(strings[i]));
        // Only the array is freed, since its strings belong to the variant. The list holds copies,
        // so it may outlive the value.
        g_free(strings);
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        out.append(fromUtf8(g_variant_get_string(value, nullptr)));
    }
    return out;
}

// The user's own bindings of a settings daemon (GNOME's media keys, Cinnamon's keybindings):
// each a relocatable settings object at a path the list names.
void readCustomBindings(GSettingsSchemaSource *source, GSettingsBackend *backend,
                        const QString &desktop, const QString &schemaID, const QStringList &paths,
                        QList<SystemHotkeyRecord> &records)
{
    GSettingsSchema *schema
        = g_settings_schema_source_lookup(source, schemaID.toUtf8().constData(), TRUE);
    if (!schema)
        return;
    // GSettings treats reading a key the schema lacks as a programming error and aborts, so both
    // keys are checked first.
    if (!g_settings_schema_has_key(schema, "name")
        || !g_settings_schema_has_key(schema, "binding")) {
        g_settings_schema_unref(schema);
        return;
    }
    for (const QString &path : paths) {
        // GSettings requires a path to begin and end with a slash; other entries of the user's
        // list are skipped.
        if (!path.startsWith(u'/') || !path.endsWith(u'/'))
            continue;
        GObjectPointer<GSettings> settings(
            g_settings_new_full(schema, backend, path.toUtf8().constData()));
        gchar *name = g_settings_get_string(settings.get(), "name");
        GVariant *binding = g_settings_get_value(settings.get(), "binding");
        const QString title = named(desktop, fromUtf8(name));
        // A binding may hold several accelerators, and each becomes a record with the same title.
        for (const QString &accelerator : accelerators(binding)) {
            if (auto record = DesktopShortcuts::record(accelerator, Notation::gtk, title))
                records.append(*record);
        }
        g_variant_unref(binding);
        g_free(name);
    }
    g_settings_schema_unref(schema);
}

// Reads the shortcuts of one schema, whether set by the user or left at their defaults. A schema
// that is not installed is passed over, so callers may list more than a given system has. For
// "org.gnome.mutter" only the overlay key is read, while "org.gnome.mutter.keybindings" is read in
// full.
void readSchema(GSettingsSchemaSource *source, GSettingsBackend *backend, const QString &desktop,
                const QString &schemaID, QList<SystemHotkeyRecord> &records)
{
    GSettingsSchema *schema
        = g_settings_schema_source_lookup(source, schemaID.toUtf8().constData(), TRUE);
    if (!schema)
        return;
    // A relocatable schema has no place of its own.
    if (!g_settings_schema_get_path(schema)) {
        // Creating settings without a path for such a schema would abort, so it is left here.
        g_settings_schema_unref(schema);
        return;
    }
    // The window manager's own settings hold one shortcut among settings of other kinds.
    const bool onlyOverlayKey
        = !schemaID.contains(u"keybindings"_s) && !schemaID.endsWith(u"media-keys"_s);
    // A null backend makes GIO use its default one.
    GObjectPointer<GSettings> settings(g_settings_new_full(schema, backend, nullptr));
    gchar **keys = g_settings_schema_list_keys(schema);
    for (gchar **key = keys; key && *key; ++key) {
        const QString name = QString::fromUtf8(*key);
        if (onlyOverlayKey && name != u"overlay-key"_s)
            continue;
        GSettingsSchemaKey *schemaKey = g_settings_schema_get_key(schema, *key);
        const QString summary = fromUtf8(g_settings_schema_key_get_summary(schemaKey));
        // The type belongs to the schema key, so both comparisons are made before the key is
        // released.
        const GVariantType *type = g_settings_schema_key_get_value_type(schemaKey);
        const bool isList = g_variant_type_equal(type, G_VARIANT_TYPE_STRING_ARRAY);
        const bool isOne = g_variant_type_equal(type, G_VARIANT_TYPE_STRING);
        g_settings_schema_key_unref(schemaKey);
        // Settings of other types cannot hold an accelerator.
        if (!isList && !isOne)
            continue;
        GVariant *value = g_settings_get_value(settings.get(), *key);
        if (name == u"custom-keybindings"_s || name == u"custom-list"_s) {
            // The user's own bindings, one relocatable object each.
            QStringList paths;
            // Turns the schema identifier into a path: in "org.cinnamon.desktop.keybindings" the
            // entry "custom0" becomes
            // "/org/cinnamon/desktop/keybindings/custom-keybindings/custom0/".
            const QString base = u"/"_s + QString(schemaID).replace(u'.', u'/');
            for (const QString &entry : accelerators(value)) {
                if (entry.startsWith(u'/'))
                    paths.append(entry);
                else // Cinnamon lists names under its own folder.
                    paths.append(base + u"/custom-keybindings/"_s + entry + u'/');
            }
            // The objects' own schema is named after the list's schema with ".custom-keybinding"
            // added.
            readCustomBindings(source, backend, desktop, schemaID + u".custom-keybinding"_s, paths,
                               records);
        } else if (!summary.isEmpty() && !summary.startsWith(u"DEPRECATED"_s)) {
            // The overview's modifier is told by what it does.
            const QString title
                = named(desktop, name == u"overlay-key"_s ? u"Show the overview"_s : summary);
            for (const QString &accelerator : accelerators(value)) {
                if (auto record = DesktopShortcuts::record(accelerator, Notation::gtk, title))
                    records.append(*record);
            }
        }
        g_variant_unref(value);
    }
    g_strfreev(keys);
    g_settings_schema_unref(schema);
}

} // namespace

// The common entry for all readers. An empty text, "disabled" or "none" in either case marks a
// shortcut that is switched off, which takes no key and so gives no record.
std::optional<SystemHotkeyRecord> record(const QString &shortcut, Notation notation,
                                         const QString &title)
{
    const QString text = shortcut.trimmed();
    if (text.isEmpty() || text.compare(u"disabled"_s, Qt::CaseInsensitive) == 0
        || text.compare(u"none"_s, Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    return notation == Notation::gtk ? gtkRecord(text, title) : qtRecord(text, title);
}

// Walks the file line by line, remembering the current group only to name application shortcuts.
// "Show Desktop=Meta+D,Meta+D,Peek at Desktop" gives one record for Meta+D, titled with the last
// field.
QList<SystemHotkeyRecord> fromKdeGlobalShortcuts(const QString &fileText)
{
    QList<SystemHotkeyRecord> records;
    QString group;
    for (const QString &rawLine : fileText.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // "[kwin]", or "[services][org.kde.krunner.desktop]": the last part names it.
            group = line.mid(line.lastIndexOf(u'[') + 1);
            group.chop(group.endsWith(u']') ? 1 : 0);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Passes over lines without an equals sign and lines with nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Entries such as "_k_friendly_name" hold a label and not a shortcut.
        if (key.startsWith(u"_k_"_s))
            continue;
        // Unescaping comes before the split below: alternatives are separated by a tab that the
        // file writes as "\t".
        const QString value = unescapedKdeValue(line.mid(equals + 1));
        // "current,default,friendly name", or, for an application's shortcuts, the current ones
        // alone.
        const qsizetype firstComma = value.indexOf(u',');
        const QString current = firstComma < 0 ? value : value.left(firstComma);
        QString friendly;
        if (firstComma >= 0) {
            const qsizetype secondComma = value.indexOf(u',', firstComma + 1);
            // Everything after the second comma is taken, so a name containing commas stays whole.
            if (secondComma >= 0)
                friendly = value.mid(secondComma + 1);
        }
        if (friendly.isEmpty()) {
            friendly = key;
            // An application's main entry has no telling key, so its group names it:
            // "org.kde.krunner.desktop" loses the 8 characters of ".desktop", and the last dotted
            // part gives "krunner".
            if (key == u"_launch"_s) {
                QString service = group;
                if (service.endsWith(u".desktop"_s))
                    service.chop(8);
                friendly = service.section(u'.', -1);
            }
        }
        const QString title = named(u"KDE"_s, friendly);
        // Only the current shortcuts count, not the defaults. Two alternatives give two records
        // under one title.
        for (const QString &shortcut : current.split(u'\t', Qt::SkipEmptyParts)) {
            if (auto record = DesktopShortcuts::record(shortcut, Notation::qt, title))
                records.append(*record);
        }
    }
    return records;
}

// Keeps the names of the open property elements as a path: group, then set, then accelerator.
// Under "commands" and "custom", a property named "<Primary>Escape" is stored with its value, the
// command. The sets are compared only after the whole document is read, so their order in the XML
// does not matter.
QList<SystemHotkeyRecord> fromXfceChannel(const QByteArray &xml)
{
    // By group ("commands", "xfwm4") and set ("default", "custom"): accelerator and value.
    std::map<QString, std::map<QString, QList<std::pair<QString, QString>>>> found;
    QXmlStreamReader reader(xml);
    QStringList path;
    // Malformed XML also ends this loop, and what was gathered up to there is still used.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"property"_s) {
            const auto attributes = reader.attributes();
            path.append(attributes.value(u"name"_s).toString());
            // Naming the set creates its entry even when it has no shortcuts, so an empty "custom"
            // set still replaces the defaults below.
            if (path.size() == 2)
                found[path[0]][path[1]];
            // Values of other types are not actions, and deeper properties only describe an
            // accelerator's entry.
            if (path.size() == 3 && attributes.value(u"type"_s) == u"string"_s)
                found[path[0]][path[1]].append(
                    { path[2], attributes.value(u"value"_s).toString() });
        } else if (reader.isEndElement() && reader.name() == u"property"_s && !path.isEmpty()) {
            // Only property elements are pushed and popped, so the surrounding channel element
            // does not shift the depths.
            path.removeLast();
        }
    }
    QList<SystemHotkeyRecord> records;
    for (const QString &group : { u"xfwm4"_s, u"commands"_s }) {
        const auto sets = found.find(group);
        if (sets == found.end())
            continue;
        // The user's set replaces the defaults whole.
        const auto custom = sets->second.find(u"custom"_s);
        const auto chosen = custom != sets->second.end() ? custom : sets->second.find(u"default"_s);
        if (chosen == sets->second.end())
            continue;
        for (const auto &[accelerator, value] : chosen->second) {
            // Window manager values are action names and are made readable; a command is shown as
            // it is written.
            const QString action = group == u"xfwm4"_s ? xfwmActionTitle(value) : value;
            if (auto record
                = DesktopShortcuts::record(accelerator, Notation::gtk, named(u"Xfce"_s, action)))
                records.append(*record);
        }
    }
    return records;
}

// Reads the given schemas in order through one backend. `keyfile` is the path of a settings file,
// the word "memory", or empty for GIO's own choice.
QList<SystemHotkeyRecord> fromGSettings(const QString &desktop, const QStringList &schemas,
                                        const QString &keyfile)
{
    QList<SystemHotkeyRecord> records;
    // Null when no compiled schemas are installed, in which case there is nothing to read.
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return records;
    GObjectPointer<GSettingsBackend> backend;
    if (keyfile == u"memory"_s)
        backend.reset(g_memory_settings_backend_new());
    else if (!keyfile.isEmpty())
        backend.reset(
            g_keyfile_settings_backend_new(QFile::encodeName(keyfile).constData(), "/", nullptr));
    for (const QString &schema : schemas)
        readSchema(source, backend.get(), desktop, schema, records);
    return records;
}

} // namespace DesktopShortcuts

LinuxSystemHotkeysSource::LinuxSystemHotkeysSource(Environment environment)
    : m_environment(std::move(environment))
{
}

// A relative or empty XDG_CONFIG_HOME is ignored, and the folder is then ".config" under HOME, or
// under Qt's idea of the home folder when HOME is unset.
QString LinuxSystemHotkeysSource::configHome() const
{
    const QString configured = m_environment.value(u"XDG_CONFIG_HOME"_s).value_or(QString());
    if (QDir::isAbsolutePath(configured))
        return configured;
    return m_environment.value(u"HOME"_s).value_or(QDir::homePath()) + u"/.config"_s;
}

// Reads the settings afresh at each call. An unknown desktop, a missing file and a desktop without
// shortcuts all give the same empty list, so callers cannot tell them apart.
QList<SystemHotkeyRecord> LinuxSystemHotkeysSource::readSystemHotkeys()
{
    // The variable can hold several names, and whole names are compared in lower case:
    // "ubuntu:GNOME" becomes "ubuntu" and "gnome" and matches GNOME. The first branch below that
    // matches wins.
    const QStringList desktops = m_environment.value(u"XDG_CURRENT_DESKTOP"_s)
                                     .value_or(QString())
                                     .toLower()
                                     .split(u':', Qt::SkipEmptyParts);
    const auto runs = [&desktops](QStringView name) { return desktops.contains(name); };
    const auto readFile = [](const QString &file) {
        QFile in(file);
        // A file that cannot be opened reads as empty, from which the parsers make no records.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    if (runs(u"kde")) {
        return DesktopShortcuts::fromKdeGlobalShortcuts(
            QString::fromUtf8(readFile(configHome() + u"/kglobalshortcutsrc"_s)));
    }
    if (runs(u"xfce")) {
        // The user's channel, else the one the desktop ships.
        const QString channel = u"/xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml"_s;
        QStringList folders { configHome() };
        folders += m_environment.value(u"XDG_CONFIG_DIRS"_s)
                       .value_or(u"/etc/xdg"_s)
                       .split(u':', Qt::SkipEmptyParts);
        // The first folder that has the file ends the search; files further down are not merged
        // in.
        for (const QString &folder : folders) {
            if (QFile::exists(folder + channel))
                return DesktopShortcuts::fromXfceChannel(readFile(folder + channel));
        }
        return {};
    }
    // The settings backend GIO itself takes for this environment.
    const QString backend = m_environment.value(u"GSETTINGS_BACKEND"_s).value_or(QString());
    // With any other value, or none, the name stays empty and fromGSettings() leaves the choice to
    // GIO.
    const QString keyfile = backend == u"keyfile"_s ? configHome() + u"/glib-2.0/settings/keyfile"_s
        : backend == u"memory"_s                    ? backend
                                                    : QString();
    if (runs(u"x-cinnamon") || runs(u"cinnamon")) {
        return DesktopShortcuts::fromGSettings(u"Cinnamon"_s,
                                               { u"org.cinnamon.desktop.keybindings.wm"_s,
                                                 u"org.cinnamon.desktop.keybindings.media-keys"_s,
                                                 u"org.cinnamon.desktop.keybindings"_s,
                                                 u"org.cinnamon.muffin"_s },
                                               keyfile);
    }
    if (runs(u"gnome") || runs(u"unity")) {
        return DesktopShortcuts::fromGSettings(
            u"GNOME"_s,
            { u"org.gnome.desktop.wm.keybindings"_s, u"org.gnome.shell.keybindings"_s,
              u"org.gnome.mutter.keybindings"_s, u"org.gnome.mutter.wayland.keybindings"_s,
              u"org.gnome.settings-daemon.plugins.media-keys"_s, u"org.gnome.mutter"_s },
            keyfile);
    }
    return {};
}

} // namespace Quillora
