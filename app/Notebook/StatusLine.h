#pragma once

// The quiet line at the bottom of the note page: why the note could not be saved, else how many
// words are selected, else which key to hold to dictate. It ends where the text column ends,
// fades while the user types, and never takes a click.

#include "Editor/PageScale.h"
#include "Notebook/NotebookModel.h"
#include "Notebook/PageStatus.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace Quillora {

class Fade;
class KeyChip;
class TokenLabel;

class StatusLineView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int bottomPadding = 12;

    explicit StatusLineView(NotebookModel &model, QWidget *parent = nullptr);

    // The key to hold, as the keyboard labels it; empty when none is bound.
    void setHoldGlyph(const QString &glyph);
    // Places the line in a page area of `size` laid out by `metrics`.
    void place(const PageMetrics &metrics, const QSize &size);

    StatusLine::Text content() const;
    // What the line shows as text ("2 words selected", "hold F5 to talk", or empty).
    QString shownText() const;
    bool showsHint() const;
    // The ink as it is drawn now: on its way to the disabled colour while the user types.
    QColor ink() const;
    // How far the line is dimmed, 0 to 1; it eases on the settle curve over 0.18 s (0.108 s
    // under reduce motion) whenever typing starts or stops.
    Fade *dimming() const { return m_dim; }
    static constexpr double dimSeconds = 0.18;
    KeyChip *keyChip() const { return m_chip; }

private:
    void sync();
    void applyInk();

    NotebookModel &m_model;
    QString m_glyph;
    PageMetrics m_metrics;
    QSize m_area;
    QLabel *m_text;
    QWidget *m_hint;
    QLabel *m_hold;
    QLabel *m_talk;
    KeyChip *m_chip = nullptr;
    Fade *m_dim;
    // The save failure last said, so a redraw does not say it again.
    StatusLine::Text m_spoken = StatusLine::Nothing {};
};

} // namespace Quillora
