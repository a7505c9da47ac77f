#pragma once

#include "Base/Assert.h"
#include "Base/Worker.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace Quillora {

// A list model over rows that each carry a stable key (`row.key()`, hashable with qHash) and
// compare with ==. setRows() diffs the new rows against the old by key and tells the views in
// the smallest steps: rows gone are removed, survivors that changed order are moved in one
// layout change, new rows are inserted where they belong, and survivors whose value changed are
// reported as changed. A view's selection, current row, scroll position and hover follow their
// rows through a refresh instead of being reset.
//
// A concrete list model derives from it, answers data() from row(), and keeps the making of its
// rows a pure static function (`rows(…)`) so the rows can be tested without a view.
template<typename Row> class KeyedListModel : public QAbstractListModel {
public:
    using Key = std::decay_t<decltype(std::declval<const Row &>().key())>;

    explicit KeyedListModel(QObject *parent = nullptr)
        : QAbstractListModel(parent)
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return rowData(m_rows.at(index.row()), role);
    }

    const QList<Row> &allRows() const { return m_rows; }
    const Row &row(int index) const { return m_rows.at(index); }
    // The key of the row at `index`, as made when the row came.
    const Key &keyAt(int index) const { return m_keys.at(index); }
    // The position of the row with `key`; -1 when there is none.
    int indexOf(const Key &key) const { return int(m_keys.indexOf(key)); }

    // Replaces the rows. Keys must be unique: a repeated key is a programming error, logged,
    // and only its first row is kept.
    void setRows(QList<Row> rows)
    {
        // The same rows in the same order (a search refined by a key, a note's text changed)
        // differ only in their values: nothing needs hashing.
        if (hasKeysOf(rows)) {
            replaceChangedRows(std::move(rows));
            return;
        }
        // Each row's key is made once, and kept beside it: a key can cost more than comparing
        // two of them.
        QList<Key> freshKeys;
        QHash<Key, qsizetype> freshIndex;
        keepUnique(rows, freshKeys, freshIndex);
        // A list's first rows (a room coming in with thousands) have nothing to be diffed
        // against: they are taken whole, not copied in and compared one by one.
        if (m_rows.isEmpty()) {
            if (rows.isEmpty())
                return;
            beginInsertRows(QModelIndex(), 0, int(rows.size() - 1));
            m_rows = std::move(rows);
            m_keys = std::move(freshKeys);
            endInsertRows();
            return;
        }

        removeRowsNotIn(freshIndex);
        reorderSurvivors(freshIndex);
        insertNewRows(rows, freshKeys);
        replaceChangedRows(std::move(rows));
    }

    // Inserts rows whose keys are new at `at`, announced as one insertion: the way to grow a long
    // list by a page without diffing all of it.
    void insertRowsAt(qsizetype at, QList<Row> rows)
    {
        if (rows.isEmpty())
            return;
        at = std::clamp<qsizetype>(at, 0, m_rows.size());
        beginInsertRows(QModelIndex(), int(at), int(at + rows.size() - 1));
        for (qsizetype k = 0; k < rows.size(); ++k) {
            m_keys.insert(at + k, rows.at(k).key());
            m_rows.insert(at + k, std::move(rows[k]));
        }
        endInsertRows();
    }

    void removeRowAt(qsizetype index)
    {
        if (index < 0 || index >= m_rows.size())
            return;
        beginRemoveRows(QModelIndex(), int(index), int(index));
        m_rows.remove(index);
        m_keys.remove(index);
        endRemoveRows();
    }

    // Replaces the row at `index` with a row of the same key; reported when the value differs.
    void replaceRow(qsizetype index, Row row)
    {
        QUILLORA_ASSERT(m_keys.at(index) == row.key(), return );
        if (m_rows.at(index) == row)
            return;
        m_rows[index] = std::move(row);
        Q_EMIT dataChanged(this->index(int(index)), this->index(int(index)));
    }

protected:
    // The value of `role` for `row`; nothing by default.
    virtual QVariant rowData(const Row &row, int role) const
    {
        Q_UNUSED(row)
        Q_UNUSED(role)
        return {};
    }

private:
    // Whether `rows` carry the list's keys, in its order.
    bool hasKeysOf(const QList<Row> &rows) const
    {
        if (rows.size() != m_keys.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!(rows.at(i).key() == m_keys.at(i)))
                return false;
        }
        return true;
    }

    // Keeps the first row of each key, in order: gives the kept rows' keys in `keys` and where
    // each key stands in `index`. The keys are hashed once, for both; a list without a repeat
    // (every list, but for a programming error) is left as it is, not copied.
    static void keepUnique(QList<Row> &rows, QList<Key> &keys, QHash<Key, qsizetype> &index)
    {
        keys.reserve(rows.size());
        index.reserve(rows.size());
        qsizetype kept = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Key key = rows.at(i).key();
            const qsizetype known = index.size();
            qsizetype &at = index[key];
            if (index.size() == known) {
                QUILLORA_ASSERT(!"two rows of a list share a key", {});
                continue;
            }
            at = kept;
            if (kept != i)
                rows[kept] = std::move(rows[i]);
            keys.append(std::move(key));
            ++kept;
        }
        rows.remove(kept, rows.size() - kept);
    }

    // Removes, from the end, every run of rows whose key is not among the fresh rows.
    void removeRowsNotIn(const QHash<Key, qsizetype> &freshIndex)
    {
        qsizetype end = m_rows.size();
        while (end > 0) {
            if (freshIndex.contains(m_keys.at(end - 1))) {
                --end;
                continue;
            }
            qsizetype first = end - 1;
            while (first > 0 && !freshIndex.contains(m_keys.at(first - 1)))
                --first;
            beginRemoveRows(QModelIndex(), int(first), int(end - 1));
            m_rows.remove(first, end - first);
            m_keys.remove(first, end - first);
            endRemoveRows();
            end = first;
        }
    }

    // Puts the surviving rows in their fresh relative order, in one layout change that carries
    // the views' persistent indexes (selection, current row) along.
    void reorderSurvivors(const QHash<Key, qsizetype> &freshIndex)
    {
        // Where each survivor goes among the fresh rows.
        QList<qsizetype> rank(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            rank[i] = freshIndex.value(m_keys.at(i));
        bool ordered = true;
        for (qsizetype i = 1; i < rank.size() && ordered; ++i)
            ordered = rank.at(i - 1) < rank.at(i);
        if (ordered)
            return;

        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<qsizetype> order(m_rows.size());
        for (qsizetype i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return rank.at(a) < rank.at(b); });
        // order[newPosition] = oldPosition.
        QList<qsizetype> newPosition(order.size());
        QList<Row> sorted;
        sorted.reserve(m_rows.size());
        QList<Key> sortedKeys;
        sortedKeys.reserve(m_keys.size());
        for (qsizetype i = 0; i < order.size(); ++i) {
            newPosition[order.at(i)] = i;
            sorted.append(std::move(m_rows[order.at(i)]));
            sortedKeys.append(std::move(m_keys[order.at(i)]));
        }
        m_rows = std::move(sorted);
        m_keys = std::move(sortedKeys);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before)
            after.append(this->index(int(newPosition.at(index.row())), index.column()));
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // With the survivors in fresh order, inserting each run of new rows at its fresh position,
    // front to back, gives the fresh list.
    void insertNewRows(const QList<Row> &fresh, const QList<Key> &freshKeys)
    {
        if (m_rows.size() == fresh.size())
            return;
        const QSet<Key> present(m_keys.cbegin(), m_keys.cend());
        qsizetype i = 0;
        while (i < fresh.size()) {
            if (present.contains(freshKeys.at(i))) {
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < fresh.size() && !present.contains(freshKeys.at(end)))
                ++end;
            beginInsertRows(QModelIndex(), int(i), int(end - 1));
            for (qsizetype k = i; k < end; ++k) {
                m_rows.insert(k, fresh.at(k));
                m_keys.insert(k, freshKeys.at(k));
            }
            endInsertRows();
            i = end;
        }
    }

    // Every row now sits where it belongs; the survivors that differ take their fresh value,
    // reported in runs. The fresh rows are spent: a changed row's value is swapped in, not copied.
    void replaceChangedRows(QList<Row> fresh)
    {
        qsizetype replaced = 0;
        qsizetype i = 0;
        while (i < fresh.size()) {
            if (m_rows.at(i) == fresh.at(i)) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < fresh.size() && !(m_rows.at(end) == fresh.at(end))) {
                // The old value is left in `fresh`, to be freed with it.
                std::swap(m_rows[end], fresh[end]);
                ++end;
            }
            replaced += end - i;
            Q_EMIT dataChanged(index(int(i)), index(int(end - 1)));
            i = end;
        }
        // Hundreds of replaced rows (a search refined by a key) are as many frees on the window's
        // thread; a few are fewer than handing them over.
        if (replaced >= releasedAsideFrom)
            releaseOnWorker(std::move(fresh));
    }

    static constexpr qsizetype releasedAsideFrom = 64;

    QList<Row> m_rows;
    // The key of each row, in the same order.
    QList<Key> m_keys;
};

} // namespace Quillora
