/*
 * Holds the small decisions around inserting text: remembering the last insertion, judging whether
 * the earlier clipboard may go back, and choosing the paste keys. The history guards its state
 * with a lock, while the other two work only from their inputs.
 */
#include "Insertion/Insertion.h"

#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace Quillora {

QString insertionMethodName(InsertionMethod method)
{
    return method == InsertionMethod::paste ? u"paste"_s : u"accessibility"_s;
}

void InsertionHistory::record(InsertionRecord record)
{
    std::lock_guard guard(m_lock);
    m_last = std::move(record);
}

std::optional<InsertionRecord> InsertionHistory::last() const
{
    // The copy is made while the lock is held, so a record() on another thread cannot change the
    // value halfway through.
    std::lock_guard guard(m_lock);
    return m_last;
}

bool ClipboardSnapshot::isEmpty() const
{
    // A list of items that hold no flavours still counts as empty.
    for (const ClipboardItem &item : items) {
        if (!item.flavours.empty())
            return false;
    }
    return true;
}

bool ClipboardSnapshot::shouldRestore(qint64 currentChangeCount) const
{
    // With a count of 7 after writing, a current 8 means someone else wrote since, so their
    // content stays.
    return currentChangeCount == changeCountAfterWriting && !isEmpty();
}

PasteChord PasteChord::forWindowClass(const QString &windowClass)
{
    static const QSet<QString> terminals {
        u"gnome-terminal-server"_s,
        u"gnome-terminal"_s,
        u"konsole"_s,
        u"xterm"_s,
        u"uxterm"_s,
        u"urxvt"_s,
        u"rxvt"_s,
        u"kitty"_s,
        u"alacritty"_s,
        u"terminator"_s,
        u"tilix"_s,
        u"xfce4-terminal"_s,
        u"mate-terminal"_s,
        u"lxterminal"_s,
        u"qterminal"_s,
        u"st-256color"_s,
        u"wezterm"_s,
        u"org.wezfurlong.wezterm"_s,
        u"foot"_s,
        u"guake"_s,
        u"yakuake"_s,
        u"terminology"_s,
        u"sakura"_s,
        u"org.gnome.console"_s,
        u"kgx"_s,
        u"ptyxis"_s,
    };
    // The class is lowered before the lookup, so entries in the set must be lower case: "Konsole"
    // matches, "konsole-beta" does not.
    return { terminals.contains(windowClass.toLower()) };
}

} // namespace Quillora
