#pragma once

#include "Pasteboard.h"

namespace Quillora {

// Stands in where no clipboard can be reached: always empty, and nothing can be written.
class UnavailablePasteboard final : public Pasteboard {
public:
    explicit UnavailablePasteboard(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    QList<ClipboardItem> items() override { return {}; }
    ActionResult writeText(const QString &) override { return ActionResult::failed; }
    ActionResult writeItems(const QList<ClipboardItem> &) override { return ActionResult::failed; }
    qint64 changeCount() const override { return 0; }

private:
    QString m_reason;
};

} // namespace Quillora
