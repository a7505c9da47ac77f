/*
 * Shows the update controller's status as a heading, a message and, when a download page is known,
 * a button that opens it. Each statusChanged runs refresh, which rebuilds the texts from the
 * controller and resets m_page, so nothing carries over from the previous status. openPage hands
 * the page to the injected opener and waits for its callback: success closes the window, failure
 * puts the address on show for copying.
 */
#include "app/Updates/UpdateWindow.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "Updates/UpdateController.h"
#include "Updates/UpdateCopy.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

namespace {

// The window's ground, painted from the tokens like every other surface.
class WindowGround final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up at each paint instead of being stored, so a repaint picks up
    // whatever the tokens give at that moment.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Look::color(style::surface().pageGround));
    }
};

} // namespace

// Qt::Dialog makes this a window of its own even when a parent is given. The controller is held by
// reference and must outlive the window.
UpdateWindow::UpdateWindow(UpdateController &updates, OpenPage opener, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_updates(updates)
    , m_openPage(std::move(opener))
{
    setObjectName(QStringLiteral("updateWindow"));
    setWindowTitle(QStringLiteral("Software Update"));
    const auto &s = style::surface();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *ground = new WindowGround(this);
    outer->addWidget(ground);
    auto *column = new QVBoxLayout(ground);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(8);
    m_heading = new TokenLabel(QString(), style::TypeStyle::Title, s.textPrimary, ground);
    m_heading->setWordWrap(true);
    column->addWidget(m_heading);
    m_message = new TokenLabel(QString(), style::TypeStyle::Body, s.textBody, ground);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_message);
    m_address = new TokenLabel(QString(), style::TypeStyle::Mono, s.textPrimary, ground);
    m_address->setWordWrap(true);
    // Selectable by keyboard as well as mouse, so the address can be copied without a pointer when
    // the page fails to open.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_address->hide();
    column->addWidget(m_address);
    column->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new TextButton(QStringLiteral("Close"), TextButton::secondary(), ground);
    m_close->setAccessibleName(m_close->text());
    connect(m_close, &QAbstractButton::clicked, this, &QWidget::close);
    buttons->addWidget(m_close);
    m_open = new TextButton(UpdateCopy::openDownloadPage.toString(), TextButton::primary(), ground);
    m_open->setAccessibleName(m_open->text());
    connect(m_open, &QAbstractButton::clicked, this, [this] { openPage(); });
    buttons->addWidget(m_open);
    column->addLayout(buttons);
    setMinimumWidth(420);
    setMaximumWidth(520);
    // The signal reports only later changes, so refresh is also called once by hand to show the
    // present status. It writes to the labels and the open button, which must all exist by now.
    connect(&m_updates, &UpdateController::statusChanged, this, [this] { refresh(); });
    refresh();
}

void UpdateWindow::refresh()
{
    const UpdateStatus &status = m_updates.status();
    // Both are cleared before the switch, and only an available update with a feed sets m_page
    // again. Going from available to checking therefore hides the open button and any address left
    // by a failed attempt.
    m_address->hide();
    m_page = QUrl();
    QString heading;
    QString message;
    switch (status.kind()) {
    case UpdateStatus::Kind::checking:
        heading = UpdateCopy::menuTitle(status);
        message = UpdateCopy::settingsSummary(status, m_updates.runningVersion());
        break;
    case UpdateStatus::Kind::current:
        // A status of current can still carry a failure; its sentence is then shown in place of
        // the claim to be up to date.
        if (const auto &failure = m_updates.lastFailure()) {
            heading = QStringLiteral("Updates are not available.");
            message = failure->sentence();
        } else {
            heading = QStringLiteral("You're up to date.");
            message = UpdateCopy::settingsSummary(status, m_updates.runningVersion());
        }
        break;
    case UpdateStatus::Kind::failed:
        heading = QStringLiteral("Could not check for updates.");
        message = m_updates.lastFailure() ? m_updates.lastFailure()->sentence() : QString();
        break;
    case UpdateStatus::Kind::available:
        heading = UpdateCopy::notificationTitle(status.version());
        if (const auto &feed = m_updates.foundFeed()) {
            m_page = feed->page;
            // The feed's own notes take precedence; with empty notes, or with no feed, the general
            // summary fills the message.
            message = feed->notes.isEmpty()
                ? UpdateCopy::settingsSummary(status, m_updates.runningVersion())
                : feed->notes;
        } else {
            message = UpdateCopy::settingsSummary(status, m_updates.runningVersion());
        }
        break;
    }
    m_heading->setText(heading);
    m_message->setText(message);
    // A default QUrl is invalid, so the button shows only in the branch that took a page from the
    // feed.
    m_open->setVisible(m_page.isValid());
    // The wrapped labels change height with their text, so the window is fitted again within its
    // 420 to 520 pixel width.
    adjustSize();
}

QString UpdateWindow::heading() const
{
    return m_heading->text();
}

QString UpdateWindow::message() const
{
    return m_message->text();
}

void UpdateWindow::openPage()
{
    if (!m_page.isValid() || !m_openPage)
        return;
    // Copied because refresh may reset m_page before the callback runs; the callback must name the
    // page that was actually tried.
    const QUrl page = m_page;
    // The opener may answer after the window is gone. The guarded pointer is null by then, and the
    // callback returns without touching it.
    QPointer<UpdateWindow> self(this);
    m_openPage(page, [self, page](bool opened) {
        if (!self)
            return;
        if (opened) {
            self->close();
            return;
        }
        // Replaces the status message until the next refresh, which writes the message anew and
        // hides the address.
        self->m_message->setText(QStringLiteral("The download page could not be opened. Its "
                                                "address is:"));
        self->m_address->setText(page.toString());
        self->m_address->show();
        self->adjustSize();
    });
}

} // namespace Quillora

#include "moc_UpdateWindow.cpp"
