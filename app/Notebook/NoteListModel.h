#pragma once

// The note list's rows as one flat, keyed list: a section header per group (the indexing band
// in place of the first one while the folder is indexed) followed by its notes. Keys are the
// group ids and note ids, so a note keeps its row, its hover and its selection while the groups
// are rebuilt around it.

#include "app/Kit/Models/KeyedListModel.h"
#include "Notebook/NotebookModel.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QLocale>
#include <QtCore/QUuid>

namespace Quillora {

enum class NoteListKind { header, band, note };

// Which row an item is: a note by its id, a section by its group id, the band alone. Hashed and
// compared for every row at every change of the list, so it is made of the ids themselves, never
// of text made from them.
struct NoteListKey {
    NoteListKind kind = NoteListKind::note;
    QUuid note;
    QString group;

    friend bool operator==(const NoteListKey &, const NoteListKey &) = default;
    friend size_t qHash(const NoteListKey &key, size_t seed = 0)
    {
        return key.kind == NoteListKind::note ? qHash(key.note, seed)
                                              : qHashMulti(seed, int(key.kind), key.group);
    }
};

struct NoteListItem {
    using Kind = NoteListKind;
    Kind kind = Kind::note;
    QString header;
    NoteRow row;
    IndexingProgress progress;

    NoteListKey key() const;
    friend bool operator==(const NoteListItem &, const NoteListItem &) = default;
};

namespace NoteListRoles {
inline constexpr int kind = Qt::UserRole + 20;
inline constexpr int id = Qt::UserRole + 21;
} // namespace NoteListRoles

class NoteListModel final : public KeyedListModel<NoteListItem> {
    Q_OBJECT
public:
    explicit NoteListModel(NotebookModel &model, QObject *parent = nullptr);

    // The rows for the groups; with `indexing` the band takes the first header's place.
    static QList<NoteListItem> rows(const QList<NoteGroup> &groups,
                                    const std::optional<IndexingProgress> &indexing);
    void refresh();
    // The row of a note; -1 when it is not listed.
    int rowOf(const QUuid &id) const;

    // Reaching the end of the list loads older notes, never while searching.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    // A dragged note is its file: a file URL a file manager or an editor takes.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

protected:
    QVariant rowData(const NoteListItem &item, int role) const override;

private:
    NotebookModel &m_model;
};

namespace NoteListText {

// One run of the preview line: picked out as a match, or not.
struct PreviewRun {
    QString text;
    bool isMatch = false;
    friend bool operator==(const PreviewRun &, const PreviewRun &) = default;
};
// The preview cut into runs by the highlight ranges (counted in user-perceived characters).
// A range that overlaps an earlier one or reaches past the end is left uncoloured; the text is
// always whole.
QList<PreviewRun> previewRuns(const QString &preview, const QList<CharacterRange> &highlights);
// Where each user-perceived character of `text` starts, in UTF-16 units, then its size.
QList<qsizetype> graphemeStarts(const QString &text);
// The same cut as spans of UTF-16 units, from the preview's `graphemeStarts`.
struct PreviewSpan {
    qsizetype from = 0;
    qsizetype to = 0;
    bool isMatch = false;
};
QList<PreviewSpan> previewSpans(const QList<qsizetype> &starts,
                                const QList<CharacterRange> &highlights);

// A note's title as the user reads it on the page, without the marks of its Markdown
// ("**weekend**" is "weekend"); "Untitled" when nothing is left. The row, the window and the
// questions about the note all name it so.
// Only the first `titleRead` characters of a title are read: more never fits where it is shown.
constexpr qsizetype titleRead = 1000;
QString plainTitle(const QString &title);
// What a screen reader says for a note's row: its title and preview line in words.
QString spoken(const NoteRow &row);
// "INDEXING 300 / 1,200", the numbers grouped as the locale writes them.
QString indexing(const IndexingProgress &progress, const QLocale &locale = QLocale());
// "Indexing 300 of 1,200 notes".
QString indexingLabel(const IndexingProgress &progress, const QLocale &locale = QLocale());

} // namespace NoteListText

} // namespace Quillora
