#pragma once

#include "Pasteboard.h"

namespace Quillora {

// An in-memory clipboard with a change counter; writes can be made to fail, and another
// application's copy can be simulated.
class FakePasteboard final : public Pasteboard {
public:
    Availability availability() const override { return m_availability; }
    QList<ClipboardItem> items() override { return m_items; }
    ActionResult writeText(const QString &text) override
    {
        if (m_failWrites)
            return ActionResult::failed;
        ClipboardItem item;
        item.flavours[plainTextType()] = text.toUtf8();
        replace({ item });
        return ActionResult::ok;
    }
    ActionResult writeItems(const QList<ClipboardItem> &items) override
    {
        if (m_failWrites)
            return ActionResult::failed;
        QList<ClipboardItem> kept;
        for (const ClipboardItem &item : items) {
            if (!item.flavours.empty())
                kept.append(item);
        }
        replace(kept);
        return ActionResult::ok;
    }
    qint64 changeCount() const override { return m_changeCount; }

    static QString plainTextType() { return QStringLiteral("text/plain;charset=utf-8"); }
    // What the application a paste went to does: it asks for the content and is answered with
    // it, and the clipboard tells that it was taken.
    QString readByTarget()
    {
        const QString text = plainText();
        Q_EMIT taken(m_changeCount);
        return text;
    }
    // What another application's copy does: new content, and the counter moves.
    void copyFromElsewhere(QList<ClipboardItem> items) { replace(std::move(items)); }
    QString plainText() const
    {
        if (m_items.isEmpty())
            return {};
        const auto found = m_items.first().flavours.find(plainTextType());
        return found == m_items.first().flavours.end() ? QString()
                                                       : QString::fromUtf8(found->second);
    }
    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setFailWrites(bool fail) { m_failWrites = fail; }

private:
    void replace(QList<ClipboardItem> items)
    {
        m_items = std::move(items);
        ++m_changeCount;
    }

    Availability m_availability = Availability::yes();
    QList<ClipboardItem> m_items;
    qint64 m_changeCount = 0;
    bool m_failWrites = false;
};

} // namespace Quillora
