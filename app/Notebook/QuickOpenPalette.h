#pragma once

#include "Notes/NoteGrouping.h"

#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QListView;

namespace Quillora {

class Hairline;
class QuickOpenModel;
class TextButton;

namespace Internal {
class QuickOpenRows;
}

// The quick-open palette: a panel near the top of its host, over a dimmed backdrop, with a
// field and the notes it finds (the newest notes while the field is blank). The arrows move the
// highlight, Return or a click opens a note, Escape or a click on the backdrop closes it. Its
// state lives in the model; it shows itself while the model says it is shown.
//
// The host is the widget it covers (the notebook room): the palette is a child that follows its
// size. noteChosen() names the note the user opened.
class QuickOpenPalette final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelTop = 96;
    static constexpr int fieldHeight = 48;
    static constexpr int listMaxHeight = 448;
    static constexpr double backdropAlpha = 0.28;

    QuickOpenPalette(QuickOpenModel &model, QWidget *host);

    // Shows the palette with a blank field and the caret in it.
    void open();

    QWidget *panel() const { return m_panel; }
    QLineEdit *field() const { return m_field; }
    QListView *list() const { return m_list; }
    // The empty-search message and its clear button.
    QWidget *emptySearch() const { return m_empty; }
    QLabel *emptyMessage() const { return m_emptyMessage; }
    TextButton *clearButton() const { return m_clear; }
    // The panel's place for a host of this size: 560 wide, centred, 96 below the top.
    static QRect panelGeometry(const QSize &host, int panelHeight);
    // "No note contains “…”." as rich text, the query in the primary colour.
    static QString emptyMessageText(const QString &query);
    // The preview in runs, each marked whether it is a match (primary colour) or not (quiet).
    // Ranges count characters; one that overlaps an earlier one or reaches past the end is left
    // uncoloured, and the text is always shown whole.
    struct PreviewRun {
        QString text;
        bool match = false;
        friend bool operator==(const PreviewRun &, const PreviewRun &) = default;
    };
    static QList<PreviewRun> previewRuns(const QString &preview, QList<CharacterRange> highlights);

Q_SIGNALS:
    void noteChosen(const QUuid &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followShown();
    void followRows();
    void followSelection();
    void layOut();
    void colourField();
    bool handleFieldKey(QKeyEvent *event);

    QuickOpenModel &m_model;
    QWidget *m_host;
    QWidget *m_panel;
    QLineEdit *m_field;
    Hairline *m_listRule;
    QListView *m_list;
    Internal::QuickOpenRows *m_rows;
    Hairline *m_emptyRule;
    QWidget *m_empty;
    QLabel *m_emptyMessage;
    TextButton *m_clear;
};

} // namespace Quillora
