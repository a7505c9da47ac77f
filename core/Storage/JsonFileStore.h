#pragma once

// One JSON file of the per-user folder, and the rule every such file follows:
//
// - Loading gives a value and how it was found: `missing` (no file, or an empty one), `ok`, or
//   `unusable` (the file exists but cannot be read or decoded, or is larger than a file of its
//   kind ever is). Missing and unusable files give
//   the caller's fallback; the store never fails to load.
// - An unusable file is never silently replaced: before the first save over it, it is kept aside
//   as "<name>.unreadable" (then "<name>.unreadable.2", ".3" … so an earlier kept copy is never
//   destroyed). When the keep-aside fails nothing is written.
// - Saves are atomic and keep the file's permission bits; a secret file is owner-only (0600)
//   before its first byte is written.
// - A store may save before it ever loaded (a setter called first): the file is then judged by
//   the store's own rule (its `check`) before the first save, so an unusable one is still kept
//   aside rather than overwritten.
// - The first read also removes what a killed write of this file left behind (its temporary
//   files may hold a secret's bytes).
// - A file that is a symbolic link is read through the link. It is written (kept aside, removed)
//   through the link only when the linked file lies inside the store's folder: a link to a file
//   anywhere else is replaced by a file of the store's own (kept aside first when unusable), and
//   the file it points to is never changed.
// - Removing (forgetting) an unusable file keeps it aside like a save would.
// - Every fallback from an unusable file, every keep-aside and every failed write goes to the
//   diagnostics logger (file names and error descriptions only, never the content).
//
// The folder is injected: the application passes the per-user data folder, tests a temporary one.
// Not thread-safe; one owner uses it.

#include "Base/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

namespace Quillora {

enum class LoadState { missing, ok, unusable };

template<typename T> struct Loaded {
    T value;
    LoadState state = LoadState::missing;
};

struct JsonFileOptions {
    // The file holds secrets: written owner-only, never readable by anyone else.
    bool secret = false;
    // An empty file (zero bytes) is read as missing, not as unusable: it holds nothing worth
    // keeping aside. A store whose own rule says an empty file is unusable turns this off.
    bool emptyIsMissing = true;
    // The most a file of this kind ever holds. A larger one is not read (that would hold up the
    // start, and the end with it): it is unusable, and kept aside before the next save like any
    // other. Settings and small lists stay far below the default.
    qint64 maximumBytes = 4 * 1024 * 1024;
};

class JsonFileStore {
public:
    using Options = JsonFileOptions;
    // The store's rule for the document as a whole: throws (an exception derived from Error) when
    // the bytes are unusable. Usually the store's decoder with its result dropped.
    using Check = std::function<void(const QByteArray &)>;

    // Without a check, a save before any load keeps aside only a file that cannot be read at all.
    JsonFileStore(QString folder, QString fileName, Options options = {}, Check check = {});

    const QString &folder() const { return m_folder; }
    const QString &fileName() const { return m_fileName; }
    QString path() const;

    // The file's bytes: nullopt when it is missing (or empty, see Options) and when it cannot be
    // read; the latter marks the file unusable. For stores whose decoding needs more than the
    // bytes; they call markUnusable() when their own rule rejects what was read.
    std::optional<QByteArray> read();

    // Reads and decodes. `decode` is a pure function QByteArray → T that throws (any exception
    // derived from Error) when the document as a whole is unusable; a store whose rule falls back
    // per key or per element handles those inside `decode` and does not throw for them.
    template<typename Decode, typename T> Loaded<T> load(Decode &&decode, T fallback)
    {
        const std::optional<QByteArray> bytes = read();
        if (!bytes)
            return { std::move(fallback), state() };
        try {
            T value = std::forward<Decode>(decode)(*bytes);
            m_state = LoadState::ok;
            return { std::move(value), LoadState::ok };
        } catch (const Error &error) {
            markUnusable(error.description());
            return { std::move(fallback), LoadState::unusable };
        }
    }

    // The state found by the last read (missing before any read).
    LoadState state() const { return m_state; }
    // Whether the file has been read since this object was made. A store that may save before it
    // loads reads first, so that an unusable file is recognised and kept aside.
    bool hasRead() const { return m_hasRead; }
    bool isUnusable() const { return m_state == LoadState::unusable; }

    // The store's own rule found the file unusable: it is kept aside before the next save.
    void markUnusable(const QString &reason);

    // Writes `bytes` over the file, keeping an unusable file aside first (judged by the check
    // when nothing was read yet). Throws Files::FileError (the file on disk is then unchanged); a
    // failure is also logged.
    void save(const QByteArray &bytes);

    // Removes the file (a store that forgets, like signing out). False when it stays.
    bool remove();

private:
    void removeLeftovers();
    // Before the first change without a read: the file on disk judged by the store's check.
    void judgeBeforeChanging();
    // Throws Files::FileError when an unusable file cannot be moved aside.
    void keepAsideIfUnusable();

    QString m_folder;
    QString m_fileName;
    Options m_options;
    Check m_check;
    LoadState m_state = LoadState::missing;
    bool m_hasRead = false;
};

} // namespace Quillora
