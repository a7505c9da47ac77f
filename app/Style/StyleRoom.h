#pragma once

#include "app/Shell/RoomView.h"
#include "Style/StyleCategory.h"
#include "StyleRoom/StyleModel.h"
#include "StyleRoom/StylePreviewEngine.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

class QButtonGroup;
class QLabel;
class QVBoxLayout;

namespace Quillora {

class FadingPicture;
class Ground;
class Fade;
class TextButton;

// One register as a selectable card: its name and what it does, the sample as it writes it, and
// how that text came about. Choosing it (a click, Space) makes it the tab's register.
class RegisterCard final : public QWidget {
    Q_OBJECT
public:
    RegisterCard(StyleRegister style, QWidget *parent = nullptr);

    StyleRegister style() const { return m_style; }
    void present(const StylePreviewCell &cell, bool selected);
    bool isSelected() const { return m_selected; }
    QColor groundColor() const;
    QLabel *textLabel() const { return m_text; }
    QLabel *footnoteLabel() const { return m_footnote; }
    TextButton *retryButton() const { return m_retry; }
    // The pointer's or the keyboard's attention, and the choice, easing on the quick curve: the
    // attention 0.12 s in and 0.18 s out, the mark 0.12 s; each times 0.6 under reduce motion.
    Fade *attentionFade() const { return m_attention; }
    Fade *markFade() const { return m_mark; }
    static constexpr double markSeconds = 0.12;

Q_SIGNALS:
    void selectRequested();
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    StyleRegister m_style;
    bool m_selected = false;
    bool m_presented = false;
    bool m_hovering = false;
    Fade *m_attention;
    Fade *m_mark;
    QLabel *m_reservation;
    QLabel *m_text;
    QWidget *m_footnoteRow;
    QLabel *m_footnote;
    TextButton *m_retry;
};

// One application of the roster: a capsule that opens a menu to move it to another tab.
class AppChip final : public QAbstractButton {
    Q_OBJECT
public:
    AppChip(StyleApp app, StyleCategory category, QWidget *parent = nullptr);
    const StyleApp &app() const { return m_app; }
    bool isUnplaced() const;
    QSize sizeHint() const override;
    // The pointer over the chip, easing 0.12 s in and 0.18 s out (times 0.6 under reduce motion).
    Fade *hoverFade() const { return m_hover; }

Q_SIGNALS:
    void moveRequested(const QString &bundleID, Quillora::StyleCategory category);
    void resetRequested(const QString &bundleID);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void openMenu();
    StyleApp m_app;
    StyleCategory m_category;
    Fade *m_hover;
};

// The room where the user sees and sets how the polisher writes in each kind of application.
class StyleRoom final : public RoomView {
    Q_OBJECT
public:
    StyleRoom(StyleModel &model, StylePreviewEngine &previews, QWidget *parent = nullptr);
    ~StyleRoom() override;

    StyleCategory tab() const { return m_tab; }
    // As a click on the tab's segment.
    void chooseTab(StyleCategory category);
    QList<RegisterCard *> cards() const { return m_cards; }
    QList<AppChip *> chips() const;
    QWidget *notices() const { return m_notices; }
    // The column as it was before the user's last change of tab, fading out over the new one
    // on the quick curve over 0.12 s (0.072 s under reduce motion).
    FadingPicture *tabChange() const { return m_tabChange; }
    static constexpr double tabSeconds = 0.12;
    QWidget *roster() const { return m_roster; }
    QLabel *rosterLine() const { return m_rosterLine; }
    // The page head and rule run to the page's edges and top, as the settings pages' do; the
    // room scrolls itself, and its bottom stays in the column.
    QMargins columnChrome() const override;

protected:
    void didActivate(bool first) override;

private:
    void setTab(StyleCategory category);
    void prepare();
    void showRoster();
    void showNotices();
    void showCards();
    void surveyChanged();

    StyleModel &m_model;
    StylePreviewEngine &m_previews;
    StyleCategory m_tab = StyleCategory::everythingElse;
    bool m_hasChosenTab = false;
    bool m_wasSurveying = true;
    QButtonGroup *m_tabs;
    QLabel *m_banner;
    QWidget *m_roster;
    QWidget *m_chips;
    QLabel *m_rosterLine;
    QWidget *m_notices;
    QVBoxLayout *m_noticeLayout;
    QList<RegisterCard *> m_cards;
    QWidget *m_column;
    FadingPicture *m_tabChange;
};

} // namespace Quillora
