#pragma once

// The bar along the bottom of the note page with the notebook's one notice: a message and one or
// two actions, the fault mark before failures.

#include "Notebook/NotebookModel.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <utility>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace Quillora {

class FaultMark;
class TextButton;

class NoticeBarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 40;
    // A notice comes and goes over 0.22 s (0.6 of it under reduce motion).
    static constexpr double motionSeconds = 0.22;

    explicit NoticeBarView(NotebookModel &model, QWidget *parent = nullptr);

    static QString message(const NoticeKind &kind);
    static bool showsFaultMark(const NoticeKind &kind);
    // The buttons' titles: primary, then secondary (empty when there is none).
    static std::pair<QString, QString> buttonTitles(const NoticeKind &kind);

    // Shows `kind` (none hides the bar); the model's notice is shown on every change of it. The
    // bar fades in while it rises from the page's foot, and fades out while it sinks, keeping the
    // last message until it is gone; with animations off it comes and goes at once.
    void showNotice(const std::optional<NoticeKind> &kind);

    // How far the bar is in: 0 gone, 1 fully shown. Its opacity, and the share of its height the
    // page gives up to it.
    double presence() const { return m_presence; }
    // The height the bar takes from the page now.
    int shownHeight() const;
    bool isMoving() const;
    // The running or last animation (none before the first animated change).
    QVariantAnimation *animation() const { return m_animation; }

    QLabel *messageLabel() const { return m_message; }
    // The whole message, before it is cut to the bar's width.
    const QString &text() const { return m_text; }
    TextButton *primaryButton() const { return m_primary; }
    TextButton *secondaryButton() const { return m_secondary; }
    FaultMark *faultMark() const { return m_mark; }

Q_SIGNALS:
    // Every step of the presence, animated or at once.
    void presenceChanged();
    // The notes folder is wanted in the file manager.
    void showFolderRequested();
    // The way to settings or onboarding was taken.
    void setUpRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void elide();
    void primary();
    void secondary();
    void keepMine();
    void moveTo(double presence);
    void setPresence(double presence);

    NotebookModel &m_model;
    FaultMark *m_mark;
    QLabel *m_message;
    TextButton *m_primary;
    TextButton *m_secondary;
    QString m_text;
    double m_presence = 0;
    double m_target = 0;
    QVariantAnimation *m_animation = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};

} // namespace Quillora
