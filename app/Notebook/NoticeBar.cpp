/*
 * Shows the notebook model's current notice as a one-line bar with up to two buttons. A
 * noticeChanged signal leads through sync and showNotice to moveTo, which runs the presence
 * between 0 (gone) and 1 (fully there); setPresence turns each step into opacity and visibility
 * and emits presenceChanged, upon which shownHeight gives the height the bar takes up. The bar
 * keeps no copy of the notice: a click reads it from the model again and acts by its kind, either
 * calling the model or emitting a request. Titles and actions are chosen in separate visits, so
 * buttonTitles must stay in step with primary and secondary.
 */
#include "app/Notebook/NoticeBar.h"

#include "Interface/Strings.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Notebook/NotebookStates.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace Quillora {

namespace K = NoticeBarKind;

namespace {

// Joins several lambdas into one object with all their call operators, so std::visit picks the one
// for the kind held. Where no catch-all lambda is given, a new notice kind without its own lambda
// does not compile.
template<class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the lambda types be deduced from the braces; they have no names that could be written out.
template<class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

// The lambdas spell out QString because std::visit needs the same return type from each of them.
QString NoticeBarView::message(const NoticeKind &kind)
{
    return std::visit(Overloaded {
                          [](const K::SaveFailed &k) -> QString {
                              return Strings::format(Strings::Key::notesNoticeSaveFailed,
                                                     { k.folder });
                          },
                          [](const K::FolderChangeIncomplete &k) -> QString {
                              // Conflicts and failures are counted together: 1 and 0 give the
                              // singular sentence, 2 and 1 give the plural with 3.
                              const int n = k.conflicts + k.failed;
                              return Strings::format(n == 1 ? Strings::Key::notesNoticeStillInOne
                                                            : Strings::Key::notesNoticeStillInMany,
                                                     { std::int64_t(n), k.folder });
                          },
                          [](const K::NoteTrashed &k) -> QString { return k.message; },
                          [](const K::NoteTrashFailed &k) -> QString { return k.message; },
                          [](const K::ChangedOnDisk &) -> QString {
                              return Strings::get(Strings::Key::notesNoticeChangedOnDisk);
                          },
                          [](const K::DeletedWithEdits &) -> QString {
                              return Strings::get(Strings::Key::notesNoticeDeletedWithEdits);
                          },
                          [](const K::FolderMissing &) -> QString {
                              return Strings::get(Strings::Key::notesNoticeFolderMissing);
                          },
                      },
                      kind);
}

// Decides the mark and also how urgently showNotice has the message announced.
bool NoticeBarView::showsFaultMark(const NoticeKind &kind)
{
    return std::holds_alternative<K::SaveFailed>(kind)
        || std::holds_alternative<K::NoteTrashFailed>(kind);
}

// The first title belongs to the primary button, the second to the secondary. An empty second
// title hides that button, as for a missing folder, which therefore cannot be dismissed from the
// bar.
std::pair<QString, QString> NoticeBarView::buttonTitles(const NoticeKind &kind)
{
    const QString showFolder = Strings::get(Strings::Key::notesShowFolderAction);
    const QString dismiss = Strings::get(Strings::Key::dismiss);
    return std::visit(
        Overloaded {
            [&](const K::SaveFailed &) {
                return std::pair { Strings::get(Strings::Key::tryAgain), showFolder };
            },
            [&](const K::FolderChangeIncomplete &) {
                return std::pair { showFolder, dismiss };
            },
            [&](const K::NoteTrashed &) {
                return std::pair { Strings::get(Strings::Key::undo), dismiss };
            },
            [&](const K::NoteTrashFailed &) {
                return std::pair { Strings::get(Strings::Key::showInFinder), dismiss };
            },
            [&](const K::ChangedOnDisk &) {
                return std::pair { Strings::get(Strings::Key::notesReload),
                                   Strings::get(Strings::Key::notesKeepMine) };
            },
            [&](const K::DeletedWithEdits &) {
                return std::pair { Strings::get(Strings::Key::notesSaveAgain),
                                   Strings::get(Strings::Key::notesDiscard) };
            },
            [&](const K::FolderMissing &) {
                return std::pair { Strings::get(Strings::Key::notesChooseFolder), QString() };
            },
        },
        kind);
}

NoticeBarView::NoticeBarView(NotebookModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(12);
    m_mark = new FaultMark;
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    m_message = new TokenLabel(QString(), style::TypeStyle::Body, style::surface().textBody);
    // The text's own width is ignored, so a long message cannot push the bar wider; the label
    // takes what the buttons leave and elide cuts the text to it.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_message, 1);
    // Adds 4 to the row's spacing of 12, for a gap of 16 before the buttons.
    row->addSpacing(16 - 12);
    m_secondary = new TextButton(QString(), TextButton::quiet(style::TypeStyle::Secondary));
    m_primary = new TextButton(QString(), TextButton::quiet(style::TypeStyle::Secondary));
    row->addWidget(m_secondary);
    row->addWidget(m_primary);
    connect(m_primary, &QAbstractButton::clicked, this, &NoticeBarView::primary);
    connect(m_secondary, &QAbstractButton::clicked, this, &NoticeBarView::secondary);
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
    connect(&model, &NotebookModel::noticeChanged, this, &NoticeBarView::sync);
    // A standing notice's buttons speak the language of the moment.
    Look::onLanguageChange(this, [this] {
        if (m_model.notice())
            sync();
    });
    // A notice standing when the bar is made is there at once.
    m_presence = m_target = model.notice() ? 1 : 0;
    // Presence and target already agree with the notice, so moveTo finds no distance to cover and
    // sets the state without animation. Without a notice this is what hides the bar.
    sync();
}

void NoticeBarView::sync()
{
    showNotice(m_model.notice());
}

int NoticeBarView::shownHeight() const
{
    // The widget itself keeps its fixed height; this is the share of it to give room to, half of
    // barHeight at a presence of 0.5.
    return int(std::lround(barHeight * m_presence));
}

bool NoticeBarView::isMoving() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void NoticeBarView::setPresence(double presence)
{
    m_presence = presence;
    // The effect paints the bar through an offscreen pixmap; a bar at rest needs none.
    m_opacity->setOpacity(presence);
    // Off at exactly 1. At 0 it stays on, but the bar is hidden then unless it is about to come
    // in.
    m_opacity->setEnabled(presence < 1);
    // A bar on its way in shows from its first step.
    setVisible(presence > 0 || m_target > 0);
    Q_EMIT presenceChanged();
}

// Sends the bar towards 0 or 1 from wherever it is. A notice that arrives while the bar is fading
// out at 0.4 takes it from 0.4 back to 1 without a jump.
void NoticeBarView::moveTo(double presence)
{
    if (m_animation)
        m_animation->stop();
    // Has to be set before any setPresence, which reads it to decide whether a bar at presence 0
    // is visible.
    m_target = presence;
    const bool reduce = Look::options().reduceMotion;
    // A bar in a hidden page has nothing to show moving.
    const bool shown = parentWidget() ? parentWidget()->isVisible() : isVisible();
    // The jump still goes through setPresence, so listeners hear presenceChanged even when nothing
    // is animated.
    if (!Look::animationsEnabled() || !shown || presence == m_presence) {
        setPresence(presence);
        return;
    }
    // Made at the first real movement and reused after that; isMoving therefore allows for there
    // being none.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(style::Motion::settle());
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setPresence(value.toDouble()); });
    }
    // Setting the values of a finished animation recomputes its current value; the bar must not
    // hear that as a step.
    m_animation->blockSignals(true);
    m_animation->setStartValue(m_presence);
    m_animation->setEndValue(presence);
    m_animation->setDuration(style::Motion::scaledMs(motionSeconds, reduce));
    m_animation->blockSignals(false);
    m_animation->start();
    // A bar on its way in shows from the first moment.
    if (presence > 0)
        show();
}

void NoticeBarView::showNotice(const std::optional<NoticeKind> &notice)
{
    // The last message stays while the bar fades out.
    moveTo(notice ? 1.0 : 0.0);
    // Texts and buttons are left as they were. A click during the fade finds no notice in the
    // model and does nothing.
    if (!notice)
        return;
    const QString text = message(*notice);
    // The full text is kept apart from the label, so a bar that grows wider can show more of it
    // again; cutting the label's own text would lose the end for good.
    m_text = text;
    elide();
    m_message->setToolTip(text);
    setAccessibleName(text);
    m_mark->setVisible(showsFaultMark(*notice));
    const auto [first, second] = buttonTitles(*notice);
    m_primary->setText(first);
    m_primary->setAccessibleName(first);
    m_secondary->setText(second);
    m_secondary->setAccessibleName(second);
    m_secondary->setVisible(!second.isEmpty());
    // The notice comes while the focus stays in the page: a screen reader hears it said, a
    // failure at once.
    Accessibility::announce(this, text,
                            showsFaultMark(*notice) ? Accessibility::Politeness::assertive
                                                    : Accessibility::Politeness::polite);
}

// Reads the label's present width, so the layout must be up to date before the call. A label not
// yet laid out, or narrower than 40, is treated as 40 wide.
void NoticeBarView::elide()
{
    // One line: a longer message is cut at its end.
    m_message->setText(QFontMetrics(m_message->font())
                           .elidedText(m_text, Qt::ElideRight, std::max(40, m_message->width())));
}

void NoticeBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Gives the label its new width now; otherwise elide would measure the one from before the
    // resize.
    if (layout())
        layout()->activate();
    elide();
}

// Shared by two kinds: it is the secondary action when the note changed on disk and the primary
// one when the note was deleted while it had edits.
void NoticeBarView::keepMine()
{
    m_model.keepPageVersion();
}

void NoticeBarView::primary()
{
    // A copy of the notice is held for the whole visit, because the model calls below may change
    // or clear the model's own.
    const auto notice = m_model.notice();
    if (!notice)
        return;
    // Undoing a trashed note needs the model's last receipt; if there is none, the click has no
    // effect.
    std::visit(Overloaded {
                   [&](const K::SaveFailed &) { m_model.saveAgain(); },
                   [&](const K::FolderChangeIncomplete &) { Q_EMIT showFolderRequested(); },
                   [&](const K::NoteTrashed &) {
                       if (const auto receipt = m_model.lastTrashed())
                           m_model.restore(*receipt);
                   },
                   [&](const K::NoteTrashFailed &) { Q_EMIT showFolderRequested(); },
                   [&](const K::ChangedOnDisk &) { m_model.reloadOpenNoteFromDisk(); },
                   [&](const K::DeletedWithEdits &) { keepMine(); },
                   [&](const K::FolderMissing &) { Q_EMIT setUpRequested(); },
               },
               *notice);
}

void NoticeBarView::secondary()
{
    const auto notice = m_model.notice();
    if (!notice)
        return;
    // The named kinds win over the generic lambda, which is left with the three whose second
    // button reads as dismiss: the incomplete folder change, the trashed note and the failed
    // trash. A new kind would also land there and just clear the notice. A missing folder has an
    // empty handler, as its button is hidden.
    std::visit(Overloaded {
                   [&](const K::SaveFailed &) { Q_EMIT showFolderRequested(); },
                   [&](const K::ChangedOnDisk &) { keepMine(); },
                   [&](const K::DeletedWithEdits &) { m_model.discardDeletedNote(); },
                   [&](const K::FolderMissing &) {},
                   [&](const auto &) { m_model.clearNotice(); },
               },
               *notice);
}

void NoticeBarView::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.fillRect(rect(), Look::color(s.pageGround));
    // One device pixel in logical units: 0.5 at a ratio of 2, and never more than 1.
    const double line = 1.0 / std::max(1.0, devicePixelRatioF());
    p.fillRect(QRectF(0, 0, width(), line), Look::color(s.hairline));
}

} // namespace Quillora

#include "moc_NoticeBar.cpp"
