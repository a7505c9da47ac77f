#pragma once

#include "app/Kit/Style/Tokens.h"
#include "Onboarding/RequirementCopy.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace Quillora {

class Fade;
class FadingPicture;
class StatusGlyph;
class TextButton;
class TokenLabel;

// The disclosure under a row's title: the place of the switch, then a chevron that turns to
// point down while the note is open, turning with the note's fade.
class RowDisclosure final : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowDisclosure(const QString &text, QWidget *parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // How far the chevron has turned from closed (0) to open (1).
    void setTurn(double turn);
    // The chevron's turn in degrees: -90 (to the trailing side) closed, 0 (down) open.
    double chevronAngle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_open = false;
    double m_turn = 0;
    bool m_hovering = false;
};

// One requirement: a coloured spine, its status glyph, its title over where it lives on this
// desktop, and at the trailing edge its status pill or the one action that moves it forward. It
// acts on nothing: a press of its button is handed on through `actionRequested`.
class RequirementRowView final : public QWidget {
    Q_OBJECT
public:
    RequirementRowView(Requirement requirement, const RequirementStatus &status, bool isFocused,
                       const SettingsWords &words, QWidget *parent = nullptr);

    Requirement requirement() const { return m_requirement; }
    const RequirementStatus &status() const { return m_status; }
    bool isFocused() const { return m_focused; }
    void setStatus(const RequirementStatus &status);
    void setFocused(bool focused);

    const RequirementPresentation &presentation() const { return m_presentation; }
    // The spine's colour it is heading to (the end of its animation).
    QColor spineColor() const;
    StatusGlyph *glyph() const { return m_glyph; }
    // The pill, shown when no button is; its text is the presentation's pill in capitals.
    QLabel *pill() const;
    TextButton *actionButton() const { return m_button; }
    // Present only while the presentation has a note.
    RowDisclosure *disclosure() const { return m_disclosure; }
    QLabel *note() const;
    bool isNoteOpen() const { return m_noteOpen; }
    void setNoteOpen(bool open);

    // The spine's colour for a status and focus; never from the presentation's tone.
    static const style::Pair &spineToken(const RequirementStatus &status, bool isFocused);
    static int spineMs(bool reduceMotion);
    static int statusMs(bool reduceMotion);
    // The line as it was before the last change of status, fading out over the new one.
    FadingPicture *statusChange() const { return m_statusChange; }
    // How far the note shows, 0 to 1: it fades in as it opens and out as it closes.
    double noteOpacity() const;

Q_SIGNALS:
    void actionRequested(Quillora::RequirementAction action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void animateSpine();
    void followNoteFade(double opacity);

    Requirement m_requirement;
    RequirementStatus m_status;
    bool m_focused;
    SettingsWords m_words;
    RequirementPresentation m_presentation;
    bool m_noteOpen = false;

    StatusGlyph *m_glyph;
    TokenLabel *m_title;
    TokenLabel *m_location;
    RowDisclosure *m_disclosure;
    TokenLabel *m_pill;
    TextButton *m_button;
    TokenLabel *m_note;
    QColor m_spineFrom;
    QColor m_spineNow;
    const style::Pair *m_spineTarget = nullptr;
    QVariantAnimation *m_spineAnimation;
    QWidget *m_mainLine;
    FadingPicture *m_statusChange;
    Fade *m_noteFade;
    QGraphicsOpacityEffect *m_noteEffect;
};

} // namespace Quillora
