#pragma once

#include "ApplicationCatalog.h"
#include "DesktopEntries.h"

#include <QtCore/QStringList>

#include <memory>

class QFileSystemWatcher;
class QTimer;

namespace Quillora {

// The installed applications as the desktop's entries describe them. The folders are read on a
// worker thread when the catalog is made and again whenever one of them changes; until the first
// reading is done, a question waits for it. Safe to ask from any thread; made, and its signal
// emitted, on one.
class DesktopApplicationCatalog final : public ApplicationCatalog {
    Q_OBJECT
public:
    // No folders means those of the current environment; no locale means the system's.
    explicit DesktopApplicationCatalog(QStringList folders = {}, QString localeName = {},
                                       QObject *parent = nullptr);
    ~DesktopApplicationCatalog() override;

    Availability availability() const override { return Availability::yes(); }
    std::optional<InstalledApplication> find(const QString &identifier) const override;
    QList<InstalledApplication> installed() const override;

    // The latest reading; waits for the first one.
    std::shared_ptr<const Internal::DesktopEntries> entries() const;

    // What the catalog shares with the readings under way on worker threads.
    struct Shared;

private:
    void scheduleRead();
    void watchFolders();

    std::shared_ptr<Shared> m_shared;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
};

} // namespace Quillora
