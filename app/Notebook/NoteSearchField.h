#pragma once

// The search box at the top of the note list and the band that shows indexing progress.

#include "Notebook/NotebookModel.h"

#include <QtWidgets/QWidget>

class QLineEdit;

namespace Quillora {

class IconButton;

class NoteSearchField final : public QWidget {
    Q_OBJECT
public:
    static constexpr int fieldHeight = 28;

    explicit NoteSearchField(NotebookModel &model, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QWidget *clearButton() const;
    // The menu's search command: the field takes the keyboard, its text kept.
    void focusSearch();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();

    NotebookModel &m_model;
    QLineEdit *m_field;
    IconButton *m_clear;
};

// "INDEXING d / t" over a thin progress rule, on its own at the top of a list with no sections.
class IndexingBand final : public QWidget {
    Q_OBJECT
public:
    explicit IndexingBand(QWidget *parent = nullptr);
    void setProgress(const IndexingProgress &progress);
    const IndexingProgress &progress() const { return m_progress; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IndexingProgress m_progress;
};

} // namespace Quillora
