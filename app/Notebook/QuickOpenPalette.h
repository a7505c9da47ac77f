#pragma once

#include "app/Kit/Paint.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QListView;

namespace Quillora {

class FadingPicture;
class Hairline;
class NoteSearchEmptyView;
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
    // Showing and hiding fade on the settle curve over 0.12 s (0.072 s under reduce motion).
    static constexpr double fadeSeconds = 0.12;

    QuickOpenPalette(QuickOpenModel &model, QWidget *host);

    // Shows the palette with a blank field and the caret in it.
    void open();

    QWidget *panel() const { return m_panel; }
    QLineEdit *field() const { return m_field; }
    QListView *list() const { return m_list; }
    // The notebook's empty-search message and its clear button.
    NoteSearchEmptyView *emptySearch() const { return m_empty; }
    QLabel *emptyMessage() const;
    TextButton *clearButton() const;
    // How much of the palette shows: 0 when it appears or is gone, 1 once it stands.
    double opacity() const;
    // A picture fading out over the host: the room as it stood without the palette while the
    // palette fades in beneath it, or the palette itself once it is hidden.
    FadingPicture *picture() const { return m_picture; }
    // The panel's place for a host of this size: 560 wide, centred, 96 below the top.
    static QRect panelGeometry(const QSize &host, int panelHeight);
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
    NoteSearchEmptyView *m_empty;
    FadingPicture *m_picture;
    // What had the keys before the palette took them; it has them back when the palette closes
    // without opening a note (an opened note's page takes them instead).
    QPointer<QWidget> m_focusBefore;
    Paint::ShadowCache m_shadow;
};

} // namespace Quillora
