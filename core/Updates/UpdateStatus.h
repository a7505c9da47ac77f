#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Quillora {

class PreferenceStore;

// What is known about a newer version. `current` is also the state before any check.
class UpdateStatus {
public:
    enum class Kind { current, checking, failed, available };

    static UpdateStatus current() { return UpdateStatus(Kind::current); }
    static UpdateStatus checking() { return UpdateStatus(Kind::checking); }
    static UpdateStatus failed() { return UpdateStatus(Kind::failed); }
    static UpdateStatus available(QString version)
    {
        UpdateStatus status(Kind::available);
        status.m_version = std::move(version);
        return status;
    }

    Kind kind() const { return m_kind; }
    // The available version; empty for the other kinds.
    const QString &version() const { return m_version; }
    bool hasUpdate() const { return m_kind == Kind::available; }

    friend bool operator==(const UpdateStatus &, const UpdateStatus &) = default;

private:
    explicit UpdateStatus(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind = Kind::current;
    QString m_version;
};

namespace UpdateVersions {
// Whether `a` is newer than `b`: dot-separated numbers compared from the left, empty pieces
// dropped, a piece that is not one whole integer ("3-beta", "rc1") read as 0, a missing one as 0.
bool isNewer(const QString &a, const QString &b);
} // namespace UpdateVersions

// A remembered version string: read gives it (none when absent or not a string), write stores
// one or, given none, removes it.
struct StoredVersion {
    std::function<std::optional<QString>()> read;
    std::function<void(const std::optional<QString> &)> write;
    // Over a preference store's key; removing writes JSON null, which reads as absent.
    static StoredVersion standard(PreferenceStore &preferences, const QString &key);
};

// The found version, kept across launches until a check finds nothing.
class RememberedUpdate {
public:
    static inline const QString key = QStringLiteral("QuilloraKnownUpdateVersion");

    explicit RememberedUpdate(StoredVersion stored)
        : m_stored(std::move(stored))
    {
    }
    void remember(const QString &version) { m_stored.write(version); }
    void forget() { m_stored.write(std::nullopt); }
    std::optional<QString> version() const { return m_stored.read(); }
    // Available with the stored version while it is newer than `running`; a stored version that
    // is not is forgotten.
    UpdateStatus status(const QString &running);

private:
    StoredVersion m_stored;
};

// Each found version is announced once, and only when it is newer than what runs and than what
// was announced before.
class UpdateNoticePolicy {
public:
    static inline const QString key = QStringLiteral("QuilloraAnnouncedUpdateVersion");

    explicit UpdateNoticePolicy(StoredVersion stored)
        : m_stored(std::move(stored))
    {
    }
    bool shouldAnnounce(const QString &version, const QString &running) const;
    void recordAnnounced(const QString &version) { m_stored.write(version); }
    void forget() { m_stored.write(std::nullopt); }

private:
    StoredVersion m_stored;
};

// "QUILLORA_UPDATE_CHECK_NOW": "1", "true" or "yes" in any case, not trimmed.
bool updateCheckRequested(const std::optional<QString> &value);

} // namespace Quillora
