#pragma once

// The views that stand in for content the notebook cannot show yet: the page before any note is
// selected, a search that found nothing, and a notes folder that cannot be used.

#include "Editor/PageScale.h"
#include "Notes/NotesFolder.h"

#include <QtWidgets/QWidget>

class QKeyEvent;

class QLabel;

namespace Quillora {

class KeyChip;
class TextButton;
class TokenLabel;

// The thin upright bar that leads a failure text: 16 high, 1.5 wide on paper, 2 on ink.
class FaultMark final : public QWidget {
    Q_OBJECT
public:
    explicit FaultMark(QWidget *parent = nullptr);
    static double markWidth();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class NotebookFirstOpenView final : public QWidget {
    Q_OBJECT
public:
    explicit NotebookFirstOpenView(QWidget *parent = nullptr);

    void setCaptureReady(bool ready);
    void setHoldGlyph(const QString &glyph);
    // Lines the headline up with where a note's first line would stand.
    void setMetrics(const PageMetrics &metrics);

    QWidget *column() const { return m_column; }
    QLabel *headline() const;
    TextButton *setUpButton() const { return m_setUp; }
    KeyChip *keyChip() const { return m_chip; }
    QLabel *explanation() const;

Q_SIGNALS:
    void setUpRequested();
    // Each printable key the user types here: the view says "You can type here now", so such a
    // key starts a note rather than going nowhere.
    void typed(const QKeyEvent &event);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    PageMetrics m_metrics;
    bool m_ready = false;
    QWidget *m_column;
    TokenLabel *m_headline;
    QWidget *m_readyRow;
    QWidget *m_holdRow;
    KeyChip *m_chip = nullptr;
    TokenLabel *m_explanation;
    TextButton *m_setUp;
};

// "No note contains “…”." with a way to clear the search.
class NoteSearchEmptyView final : public QWidget {
    Q_OBJECT
public:
    explicit NoteSearchEmptyView(QWidget *parent = nullptr);
    void setQuery(const QString &query);
    QLabel *message() const { return m_message; }
    TextButton *clearButton() const { return m_clear; }
    // The message as rich text: the quoted query in the primary colour, the rest quiet.
    static QString messageHtml(const QString &query);

Q_SIGNALS:
    void clearRequested();

private:
    QString m_query;
    QLabel *m_message;
    TextButton *m_clear;
};

// What is wrong with the notes folder, and the way to settings.
class NoteFolderTroubleView final : public QWidget {
    Q_OBJECT
public:
    explicit NoteFolderTroubleView(QWidget *parent = nullptr);
    void setState(NotesFolderState state);
    NotesFolderState state() const { return m_state; }
    QLabel *title() const;
    QLabel *detail() const;
    TextButton *fixButton() const { return m_fix; }

Q_SIGNALS:
    // The way to settings was taken.
    void fixRequested();

private:
    NotesFolderState m_state = NotesFolderState::ready;
    TokenLabel *m_title;
    TokenLabel *m_detail;
    TextButton *m_fix;
};

} // namespace Quillora
