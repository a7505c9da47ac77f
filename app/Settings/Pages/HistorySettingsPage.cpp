/*
 * Shows the history settings as one card of four sections and erases the history on request. A
 * control takes a copy of the settings, changes its one field and writes the whole back;
 * settingsChanged then brings the controls in line through refresh(). Clearing runs as two
 * coroutines with a question between them: clearAll() counts the entries and asks,
 * clearConfirmed() erases them and reports. m_clearing stays set across both, so that one run goes
 * at a time, and clearFinished() tells that the run is over.
 */
#include "app/Settings/Pages/HistorySettingsPage.h"

#include "Base/LocalCalendar.h"
#include "History/HistoryCopy.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "History/RetentionPolicy.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/Style/Tokens.h"
#include "Notes/NotesPreferences.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "app/Settings/SettingsIndexView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr int noteMeasure = 496;

// What the caller adds to the returned column stands 12 apart under the heading, while the
// sections themselves are kept 24 apart by the page's own spacing.
QVBoxLayout *historySection(QVBoxLayout *page, const QString &title)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(makeSectionHeading(title));
    page->addLayout(column);
    return column;
}

// A quiet note of at most 496 wide; in a row with a stretch, so its wrapped height is measured at
// the width it gets.
QHBoxLayout *note(TokenLabel *label)
{
    label->setWordWrap(true);
    label->setMaximumWidth(noteMeasure);
    auto *row = new QHBoxLayout;
    // The label has the stretch and the spacer has none, so the label grows to its maximum width
    // first and the spacer takes what is left.
    row->addWidget(label, 1);
    row->addStretch(0);
    return row;
}

TokenLabel *quiet(const QString &text)
{
    return new TokenLabel(text, style::TypeStyle::Secondary, style::surface().textQuiet);
}

} // namespace

// An empty `confirm` is replaced by the message box, so clearAll() can call m_confirm without
// testing it.
HistorySettingsPage::HistorySettingsPage(NotesPreferences &preferences, HistoryService &history,
                                         Confirm confirm, InstalledApplications applications,
                                         QWidget *parent)
    : SettingsPageView(SettingsPage::history, parent)
    , m_preferences(preferences)
    , m_history(history)
    , m_confirm(confirm ? std::move(confirm) : Confirm(&HistorySettingsPage::confirmWithAlert))
    , m_keep(new QCheckBox(HistoryCopy::switchTitle))
    , m_footer(quiet(QString()))
    , m_clear(new TextButton(Strings::get(Strings::Key::deleteEverything), TextButton::secondary()))
    , m_result(quiet(QString()))
{
    setMaximumWidth(600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new Ground(Ground::Kind::Card, 12);
    outer->addWidget(card);
    outer->addStretch(1);
    auto *page = new QVBoxLayout(card);
    page->setContentsMargins(16, 16, 16, 16);
    page->setSpacing(24);

    // Keep a history.
    QVBoxLayout *keep = historySection(page, u"Keep a history"_s);
    KitStyle::makeSwitch(*m_keep);
    m_keep->setFont(style::font(style::TypeStyle::Body));
    m_keep->setAccessibleName(m_keep->text());
    connect(m_keep, &QCheckBox::toggled, this, [this](bool on) {
        // The settings are read at the moment of the change, not kept from when the page was made:
        // writing back an old copy would undo what other controls have set since.
        NotesSettings settings = m_preferences.settings();
        settings.capturesEveryDictation = on;
        m_preferences.setSettings(settings);
    });
    keep->addWidget(m_keep);
    keep->addLayout(note(quiet(HistoryCopy::switchDetail)));

    // Excluded apps.
    QVBoxLayout *excluded = historySection(page, u"Excluded apps"_s);
    excluded->addLayout(note(quiet(u"Nothing said while these apps are in front is recorded. "
                                   u"1Password, KeePassXC and the rest are already here."_s)));
    ExcludedAppList::Binding binding {
        [this] { return m_preferences.settings().excludedBundleIDs; },
        [this](const QSet<QString> &identifiers) {
            NotesSettings settings = m_preferences.settings();
            settings.excludedBundleIDs = identifiers;
            m_preferences.setSettings(settings);
        },
    };
    m_exclusions = new ExcludedAppList(std::move(binding), std::move(applications), u"Exclude"_s);
    excluded->addWidget(m_exclusions);

    // Retention.
    QVBoxLayout *retention = historySection(page, u"Retention"_s);
    auto *group = new QButtonGroup(this);
    // The buttons are appended in the order of allCases, and refresh() pairs button i with
    // allCases[i], so the two orders must stay the same.
    for (const RetentionPolicy policy : RetentionPolicies::allCases) {
        auto *choice = new QRadioButton(title(policy));
        choice->setFont(style::font(style::TypeStyle::Body));
        choice->setAccessibleName(choice->text());
        group->addButton(choice);
        connect(choice, &QRadioButton::toggled, this, [this, policy](bool on) {
            // The group is exclusive, so one change of choice emits toggled twice: off for the old
            // button and on for the new one. Writing only for the latter stores the choice once.
            if (!on)
                return;
            NotesSettings settings = m_preferences.settings();
            settings.retention = policy;
            m_preferences.setSettings(settings);
        });
        retention->addWidget(choice);
        m_retention.append(choice);
    }
    retention->addLayout(note(m_footer));

    // Clear.
    QVBoxLayout *clearing = historySection(page, u"Clear"_s);
    auto *buttons = new QHBoxLayout;
    m_clear->setAccessibleName(m_clear->text());
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    clearing->addLayout(buttons);
    m_result->setObjectName(u"clearResult"_s);
    // Hidden until setResult() has a line to show; an empty line hides it again.
    m_result->hide();
    clearing->addLayout(note(m_result));
    connect(m_clear, &QAbstractButton::clicked, this, [this] { clearAll(); });
    Look::onLanguageChange(this, [this] {
        m_clear->setText(Strings::get(Strings::Key::deleteEverything));
        m_clear->setAccessibleName(m_clear->text());
    });

    connect(&m_preferences, &NotesPreferences::settingsChanged, this, [this] { refresh(); });
    // Comes last because it reaches into m_exclusions, m_retention and m_footer, which must all
    // exist by now.
    refresh();
}

HistorySettingsPage::~HistorySettingsPage()
{
    // Ended before the members go, so that a coroutine resuming later finds its watch over and
    // returns without touching the page.
    m_lifetime.end();
}

void HistorySettingsPage::refresh()
{
    const NotesSettings &settings = m_preferences.settings();
    {
        // setChecked() emits toggled, and the handler would write the settings back in the middle
        // of reading them.
        const QSignalBlocker quiet(m_keep);
        m_keep->setChecked(settings.capturesEveryDictation);
    }
    for (qsizetype i = 0; i < m_retention.size(); ++i) {
        // An exclusive group does not let its checked button be switched off directly; the old
        // choice goes off when the new one is checked. That toggled(false) can come from a button
        // that is not blocked at that moment, and the handler passes over it.
        const QSignalBlocker quiet(m_retention[i]);
        m_retention[i]->setChecked(RetentionPolicies::allCases[size_t(i)] == settings.retention);
    }
    m_footer->setText(HistoryCopy::footer(settings.retention));
    // shownIdentifiers() gives one identifier for each row. When two packagings of an application
    // share a row, the sets differ and the rows are made again; when each row stands for one
    // identifier, an unrelated change of settings leaves them alone.
    const QStringList &shown = m_exclusions->shownIdentifiers();
    if (QSet<QString>(shown.begin(), shown.end()) != settings.excludedBundleIDs)
        m_exclusions->refresh();
}

QString HistorySettingsPage::clearedLine(qint64 count)
{
    // Only 1 takes the singular: 1 gives "1 entry deleted." and 0 gives "0 entries deleted."
    return QString::number(count) + (count == 1 ? u" entry deleted."_s : u" entries deleted."_s);
}

QString HistorySettingsPage::nothingLine()
{
    return u"There is nothing in your history."_s;
}

QString HistorySettingsPage::unreadLine(const QString &reason)
{
    return u"Your history could not be read \u2014 "_s + reason;
}

QString HistorySettingsPage::notClearedLine(const QString &reason)
{
    return u"Your history could not be cleared \u2014 "_s + reason;
}

void HistorySettingsPage::setResult(const QString &line)
{
    m_result->setText(line);
    m_result->setVisible(!line.isEmpty());
}

QCoro::Task<> HistorySettingsPage::clearAll()
{
    if (m_clearing)
        co_return;
    // Stays set while the question is open, so another click on the button during that time does
    // nothing.
    m_clearing = true;
    // Taken before the first wait and kept in the coroutine. After each co_await it is tested
    // before a member is used, since the page may have been closed meanwhile.
    const Lifetime::Watch alive = m_lifetime.watch();
    HistoryService *history = &m_history;
    QCoro::Task<HistoryStore *> opening = history->store();
    HistoryStore *store = co_await std::move(opening);
    if (!alive)
        co_return;
    // Without a database there is nothing to count or clear, and nothing to say.
    if (!store) {
        m_clearing = false;
        Q_EMIT clearFinished();
        co_return;
    }
    HistoryExtent extent;
    // The catch block only keeps the reason, because the page may be gone by then; it is shown
    // after the test that follows.
    std::optional<QString> failure;
    try {
        QCoro::Task<HistoryExtent> reading = store->extent();
        extent = co_await std::move(reading);
    } catch (const Error &error) {
        failure = error.description();
    }
    if (!alive)
        co_return;
    if (failure || extent.count < 1) {
        setResult(failure ? unreadLine(*failure) : nothingLine());
        m_clearing = false;
        Q_EMIT clearFinished();
        co_return;
    }
    // The earliest date may be missing even when there are entries; the prompt then gets the
    // present moment.
    const QDateTime since = extent.earliest.value_or(QDateTime::currentDateTimeUtc());
    const QString message
        = HistoryCopy::clearAllPrompt(extent.count, since, LocalCalendar::current());
    // The answer may come long after this coroutine has ended, so the callback holds its own
    // guards instead of relying on `this`. A chooser passed as `confirm` has to call it with
    // either answer: without that, m_clearing stays set and later clicks are ignored.
    QPointer<HistorySettingsPage> self(this);
    m_confirm(this, message, HistoryCopy::clearAllDetail, [self, alive](bool confirmed) {
        if (!self || !alive)
            return;
        if (!confirmed) {
            self->m_clearing = false;
            Q_EMIT self->clearFinished();
            return;
        }
        self->clearConfirmed();
    });
}

// Asks the service for the store again instead of carrying a pointer across the open question. A
// store that cannot be had is reported here, with the service's reason, where clearAll() stays
// silent: by now the user has confirmed and is waiting for a result.
QCoro::Task<> HistorySettingsPage::clearConfirmed()
{
    const Lifetime::Watch alive = m_lifetime.watch();
    QCoro::Task<HistoryStore *> opening = m_history.store();
    HistoryStore *store = co_await std::move(opening);
    if (!alive)
        co_return;
    QString line;
    if (!store) {
        line = notClearedLine(m_history.openError());
    } else {
        try {
            QCoro::Task<int> clearing = store->clearAll();
            const int removed = co_await std::move(clearing);
            // The number is the one the erasing returns, not the count in the question, as the
            // history may have changed while the question stood open.
            line = clearedLine(removed);
        } catch (const Error &error) {
            line = notClearedLine(error.description());
        }
    }
    if (!alive)
        co_return;
    setResult(line);
    m_clearing = false;
    Q_EMIT clearFinished();
}

void HistorySettingsPage::confirmWithAlert(QWidget *parent, const QString &message,
                                           const QString &detail, std::function<void(bool)> answer)
{
    auto *box = new QMessageBox(parent);
    // The box deletes itself once closed, so nobody keeps a pointer to it; until then it belongs
    // to `parent`.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setText(message);
    box->setInformativeText(detail);
    QPushButton *erase = box->addButton(Strings::get(Strings::Key::deleteEverythingConfirm),
                                        QMessageBox::DestructiveRole);
    QPushButton *cancel
        = box->addButton(Strings::get(Strings::Key::cancel), QMessageBox::RejectRole);
    // Cancel answers both Return and Escape, so a hasty key press does not erase anything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    QPointer<QPushButton> confirmButton(erase);
    // finished comes however the box is closed, and all but a click on the erasing button counts
    // as a no. The caller thus gets its answer for a dismissed box too, which clearAll() needs to
    // reset m_clearing.
    QObject::connect(box, &QMessageBox::finished, box, [box, confirmButton, answer] {
        const bool confirmed = confirmButton
            && box->clickedButton() == static_cast<QAbstractButton *>(confirmButton);
        if (answer)
            answer(confirmed);
    });
    // Shown without a nested event loop: the page goes on drawing while the alert waits.
    box->open();
}

} // namespace Quillora

#include "moc_HistorySettingsPage.cpp"
