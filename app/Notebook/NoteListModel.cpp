/*
 * Flattens the notebook's groups into one list of items and answers what a list view asks of it:
 * text, flags, drag data and whether more notes can be loaded. rows() builds the items without
 * touching the model, so a caller can compare them with the present ones before handing them to
 * setRows(); refresh() does both steps at once. The functions in NoteListText keep no state:
 * graphemeStarts() feeds previewSpans(), which feeds previewRuns(), and plainTitle() supplies the
 * title for both the displayed and the spoken text.
 */
#include "app/Notebook/NoteListModel.h"

#include "Base/MarkdownWords.h"
#include "Interface/Strings.h"
#include "Notes/NoteDeletion.h"
#include "app/Kit/Accessibility.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QUrl>

#include <algorithm>

namespace Quillora {

// A header's key holds the group's id but not its title, so a retitled group is still the same
// row. The band's key is its kind alone, so it stays the same row even when another group comes
// first. A note's key leaves its group out, so it survives a move between groups.
NoteListKey NoteListItem::key() const
{
    switch (kind) {
    case Kind::header:
        return { kind, {}, header };
    case Kind::band:
        return { kind, {}, {} };
    case Kind::note:
        return { kind, row.id, {} };
    }
    return {};
}

NoteListModel::NoteListModel(NotebookModel &model, QObject *parent)
    : KeyedListModel(parent)
    , m_model(model)
{
}

QList<NoteListItem> NoteListModel::rows(const QList<NoteGroup> &groups,
                                        const std::optional<IndexingProgress> &indexing)
{
    QList<NoteListItem> items;
    qsizetype count = 0;
    for (const NoteGroup &group : groups)
        count += group.rows.isEmpty() ? 0 : group.rows.size() + 1;
    items.reserve(count);
    bool first = true;
    for (const NoteGroup &group : groups) {
        // An empty section (a search's results with no hit) shows no header of its own.
        if (group.rows.isEmpty())
            continue;
        NoteListItem header;
        // The flag stays set until a group with notes has been added. With groups of 0, 3 and 2
        // notes while indexing, the band heads the second group and the third gets an ordinary
        // header, 7 rows in all. When every group is empty there is no band either.
        if (first && indexing) {
            header.kind = NoteListItem::Kind::band;
            header.progress = *indexing;
        } else {
            header.kind = NoteListItem::Kind::header;
        }
        // The band gets the title too, although it paints the progress instead: the view pins the
        // band at its top edge only while that title is not empty.
        header.header = group.id;
        // The header shows the group's title; the key is its id.
        header.row.title = group.header;
        items.append(std::move(header));
        first = false;
        for (const NoteRow &row : group.rows) {
            NoteListItem &note = items.emplace_back();
            note.kind = NoteListItem::Kind::note;
            note.row = row;
        }
    }
    return items;
}

void NoteListModel::refresh()
{
    setRows(rows(m_model.groups(), m_model.indexing()));
}

int NoteListModel::rowOf(const QUuid &id) const
{
    // The group has to stay empty as in key(): the hash ignores it for a note, but the comparison
    // does not.
    return indexOf(NoteListKey { NoteListKind::note, id, {} });
}

bool NoteListModel::canFetchMore(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children. The last test keeps a
    // view that asks again during a load from starting a second one.
    return !parent.isValid() && !m_model.isSearching() && m_model.hasMoreNotes()
        && !m_model.isLoadingMoreNotes();
}

void NoteListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_model.loadMoreNotes();
}

Qt::ItemFlags NoteListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers and the band can be neither selected nor dragged, but stay enabled.
    if (row(index.row()).kind != NoteListItem::Kind::note)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList NoteListModel::mimeTypes() const
{
    return { QStringLiteral("text/uri-list") };
}

QMimeData *NoteListModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QModelIndex &index : indexes) {
        if (!index.isValid() || row(index.row()).kind != NoteListItem::Kind::note)
            continue;
        const QString path = QDir(m_model.root()).filePath(row(index.row()).row.path);
        // A note whose file is gone offers nothing rather than a dangling path.
        if (QFileInfo(path).isFile())
            urls.append(QUrl::fromLocalFile(path));
    }
    // With no file left, the data is still returned, without a URL list; the caller owns it.
    if (!urls.isEmpty())
        data->setUrls(urls);
    return data;
}

QVariant NoteListModel::rowData(const NoteListItem &item, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (item.kind) {
        case NoteListItem::Kind::header:
            return item.row.title;
        case NoteListItem::Kind::band:
            return NoteListText::indexingLabel(item.progress);
        case NoteListItem::Kind::note:
            // The displayed text keeps the preview's Markdown marks, while the spoken one drops
            // them. The cast gives both branches the type QString even where + builds a lazy
            // string expression.
            return role == Qt::DisplayRole ? QString(NoteListText::plainTitle(item.row.title)
                                                     + QStringLiteral(", ") + item.row.preview)
                                           : NoteListText::spoken(item.row);
        }
        return {};
    case Accessibility::headingRole:
        return item.kind == NoteListItem::Kind::header;
    case NoteListRoles::kind:
        return int(item.kind);
    case NoteListRoles::id:
        // Other rows answer with an invalid variant, so the null id in their unused note row is
        // not taken for a note's.
        return item.kind == NoteListItem::Kind::note ? QVariant(item.row.id) : QVariant();
    default:
        return {};
    }
}

namespace NoteListText {

// An "e" followed by a combining accent and an "x" gives 0, 2, 3: two characters in three UTF-16
// units. An empty text gives the single entry 0, so the number of characters is the list's size
// less one.
QList<qsizetype> graphemeStarts(const QString &text)
{
    QList<qsizetype> starts;
    starts.reserve(text.size() + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary())
        starts.append(at);
    starts.append(text.size());
    return starts;
}

// Walks the ranges with a cursor at the end of the last one accepted; upper bounds are exclusive.
// For ten one-unit characters and the ranges 2 to 4, 3 to 6 and 4 to 5, the second is skipped
// because it starts before 4, and the third joins the first. The spans are 0 to 2 plain, 2 to 5
// match and 5 to 10 plain.
QList<PreviewSpan> previewSpans(const QList<qsizetype> &starts,
                                const QList<CharacterRange> &highlights)
{
    const qsizetype count = starts.size() - 1;
    const auto earlier = [](const CharacterRange &a, const CharacterRange &b) {
        return a.lowerBound < b.lowerBound;
    };
    // The index gives its ranges in order: they are only copied to be sorted when they are not.
    QList<CharacterRange> ranges = highlights;
    // The stable sort keeps ranges with the same start in their given order, so the first
    // non-empty one wins and the others are dropped as overlaps.
    if (!std::is_sorted(ranges.cbegin(), ranges.cend(), earlier))
        std::stable_sort(ranges.begin(), ranges.end(), earlier);
    QList<PreviewSpan> spans;
    spans.reserve(2 * ranges.size() + 1);
    const auto append = [&](qsizetype from, qsizetype to, bool match) {
        if (to <= from)
            return;
        if (!spans.isEmpty() && spans.last().isMatch == match)
            spans.last().to = starts.at(to);
        else
            spans.append({ starts.at(from), starts.at(to), match });
    };
    qsizetype cursor = 0;
    for (const CharacterRange &range : std::as_const(ranges)) {
        if (range.lowerBound < cursor || range.upperBound > count
            || range.upperBound < range.lowerBound)
            continue;
        append(cursor, range.lowerBound, false);
        append(range.lowerBound, range.upperBound, true);
        cursor = range.upperBound;
    }
    // The rest after the last accepted range; with no range accepted this is the whole text as one
    // plain span.
    append(cursor, count, false);
    return spans;
}

QList<PreviewRun> previewRuns(const QString &preview, const QList<CharacterRange> &highlights)
{
    QList<PreviewRun> runs;
    for (const PreviewSpan &span : previewSpans(graphemeStarts(preview), highlights))
        runs.append({ preview.mid(span.from, span.to - span.from), span.isMatch });
    return runs;
}

// The form painted in the band; the model's text roles answer with indexingLabel() instead.
QString indexing(const IndexingProgress &progress, const QLocale &locale)
{
    return Strings::format(
        u"notes.indexing_band",
        { locale.toString(qlonglong(progress.done)), locale.toString(qlonglong(progress.total)) });
}

QString plainTitle(const QString &title)
{
    // A title is the note's first line, and a pasted log's first line is megabytes long: every
    // place that names a note shows the start of its title, so only the start is read (reading
    // the whole line held the window a third of a second at every paint of the log's row).
    qsizetype read = std::min(title.size(), titleRead);
    // If units 999 and 1000 form a surrogate pair, the cut falls between them; reading 999 units
    // leaves the whole pair out instead of half of it.
    if (read < title.size() && read > 0 && title.at(read - 1).isHighSurrogate())
        --read;
    // Trimmed after the marks are gone, so a title of nothing but marks and spaces also ends up as
    // the untitled name.
    const QString plain = Text::withoutMarkdown(QStringView(title).first(read)).trimmed();
    return plain.isEmpty() ? NoteDeletion::untitled() : plain;
}

QString spoken(const NoteRow &row)
{
    // The preview is a line of the note's Markdown; a screen reader says its words, not its marks.
    return plainTitle(row.title) + QStringLiteral(", ") + Text::withoutMarkdown(row.preview);
}

QString indexingLabel(const IndexingProgress &progress, const QLocale &locale)
{
    return Strings::format(
        Strings::Key::notesIndexing,
        { locale.toString(qlonglong(progress.done)), locale.toString(qlonglong(progress.total)) });
}

} // namespace NoteListText

} // namespace Quillora

#include "moc_NoteListModel.cpp"
