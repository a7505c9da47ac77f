/*
 * Shows what leaves the computer as a card of claims fixed at construction, and what is kept on
 * disk as a card of rows that is refilled while the page lives. The builders turn a model or a
 * path into a KeptThing, and fillKept turns those into rows or updates the rows already there. The
 * history's count arrives later: rebuild clears it and queues countRows, which stores the result
 * in m_rows and m_counted and calls fillKept again. A generation number drops a count that a newer
 * rebuild has overtaken. The rows' buttons pass an id, which erase and showInFileManager look up
 * in m_kept.
 */
#include "app/Settings/Pages/PrivacySettingsPage.h"

#include "app/Shell/DesktopActions.h"

#include "History/HistoryService.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Settings/Pages/PageBlocks.h"
#include "SettingsRoom/AboutRules.h"
#include "Usage/UsageModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace Quillora {

using namespace Qt::StringLiterals;

namespace {

// A one-line text cut in the middle when it does not fit, so its start and end stay.
class MiddleElidedLabel final : public QLabel {
public:
    // The outer label has no text of its own; the inner one shows the cut text. The whole text
    // stays in m_full because the inner label's text is overwritten at each resize.
    MiddleElidedLabel(const QString &text, style::TypeStyle type, const style::Pair &color)
        : m_full(text)
        , m_label(new TokenLabel(text, type, color, this))
    {
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setMinimumWidth(40);
        // Ignored makes the layout disregard the hinted width and hand over whatever the column
        // has, while the height stays at one line.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(m_label->sizeHint().height());
        // Assistive tools get the whole text, even when the visible one is cut.
        setAccessibleName(text);
    }
    // Asks for no width of its own: it takes what the column gives and cuts the middle, so a
    // long path never widens the column (and squeezes the wrapped texts above it).
    QSize sizeHint() const override { return QSize(40, m_label->sizeHint().height()); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString shown() const { return m_label->text(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Measured with the inner label's font, since that label draws the text; the outer label's
        // font may differ and would cut at the wrong place.
        const QFontMetrics metrics(m_label->font());
        // Cut from m_full and not from the text now shown, so characters lost in a narrow window
        // come back when it widens.
        m_label->setText(metrics.elidedText(m_full, Qt::ElideMiddle, width()));
        // No layout manages the inner label, so it has to be stretched over the outer one by hand.
        m_label->setGeometry(rect());
    }

private:
    QString m_full;
    TokenLabel *m_label;
};

QWidget *claimRow(const PrivacyClaimFacts &claim)
{
    auto *row = new QWidget;
    row->setObjectName(u"claim"_s);
    // Reads as one sentence pair: title "A", value "B" and detail "C" give "A, B. C".
    row->setAccessibleName(claim.title + u", "_s + claim.value + u". "_s + claim.detail);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(claim.isFault ? new MarkBar(style::surface().fault, 1.0)
                                    : new MarkBar(style::surface().markInk, 0.35),
                      0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(
        new TokenLabel(claim.title, style::TypeStyle::Body, style::surface().textPrimary));
    auto *detail
        = new TokenLabel(claim.detail, style::TypeStyle::Secondary, style::surface().textQuiet);
    detail->setWordWrap(true);
    PageBlocks::keepWrappedHeight(detail);
    column->addWidget(detail);
    // The text column takes all the spare width, so the value beside it stays at the trailing
    // edge.
    layout->addLayout(column, 1);
    layout->addSpacing(16);
    // The fault shows in the bar: the fault colour is too faint on the dark ground for text.
    auto *value
        = new TokenLabel(claim.value, style::TypeStyle::Secondary, style::surface().textBody);
    value->setObjectName(u"claimValue"_s);
    layout->addWidget(value, 0, Qt::AlignTop);
    return row;
}

QString home()
{
    return QDir::homePath();
}

} // namespace

// Kept row ---------------------------------------------------------------------------------------

namespace {

// Makes one row from a KeptThing and wires its buttons to the given callbacks. The row is the
// context of those connections, so they end when the card deletes it. The object names given to
// the state, the mark and the erase button are the keys by which updateKeptRow finds them again;
// renaming one here alone would silently stop its updates.
QWidget *keptRow(const KeptThing &thing, const std::function<void()> &reveal,
                 const std::function<void()> &erase, const std::function<void()> &route)
{
    const QString where = AboutRules::homeAbbreviated(thing.path, home());
    auto *row = new QWidget;
    row->setObjectName(u"kept-"_s + thing.id);
    row->setAccessibleName(thing.title + u", "_s + thing.state + u", at "_s + where);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    // The bar is fainter when nothing is on disk. updateKeptRow uses the same two opacities, and
    // they have to change together.
    auto *mark = new MarkBar(style::surface().markInk, thing.exists ? 0.35 : 0.15);
    mark->setObjectName(u"mark"_s);
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(
        new TokenLabel(thing.title, style::TypeStyle::Body, style::surface().textPrimary), 0,
        Qt::AlignBaseline);
    auto *state
        = new TokenLabel(thing.state, style::TypeStyle::Secondary, style::surface().textQuiet);
    state->setObjectName(u"state"_s);
    head->addWidget(state, 0, Qt::AlignBaseline);
    head->addStretch(1);
    column->addLayout(head);
    auto *detail
        = new TokenLabel(thing.detail, style::TypeStyle::Secondary, style::surface().textQuiet);
    detail->setWordWrap(true);
    PageBlocks::keepWrappedHeight(detail);
    column->addWidget(detail);
    column->addSpacing(1);
    // Quiet rather than disabled: the disabled ink is too faint to read a path in.
    auto *path = new MiddleElidedLabel(where, style::TypeStyle::Mono, style::surface().textQuiet);
    path->setObjectName(u"path"_s);
    column->addWidget(path);
    layout->addLayout(column, 1);
    layout->addSpacing(4);

    auto *verbs = new QVBoxLayout;
    verbs->setSpacing(4);
    auto *show = new TextButton(Strings::get(Strings::Key::showInFinder),
                                TextButton::quiet(style::TypeStyle::Secondary));
    show->setObjectName(u"show"_s);
    show->setAccessibleName(show->text() + u": "_s + thing.title);
    // The title is captured by value because the KeptThing behind the reference is replaced at the
    // next fill, while the button lives on and may be relabelled long after.
    Look::onLanguageChange(show, [show, title = thing.title] {
        show->setText(Strings::get(Strings::Key::showInFinder));
        show->setAccessibleName(show->text() + u": "_s + title);
    });
    QObject::connect(show, &QAbstractButton::clicked, row, reveal);
    verbs->addWidget(show, 0, Qt::AlignTrailing);
    // A thing that is never erased matches neither branch and gets only the show button.
    if (thing.erasure == KeptThing::Erasure::routesTo) {
        auto *to = new TextButton(thing.routeLabel, TextButton::quiet(style::TypeStyle::Secondary));
        to->setObjectName(u"route"_s);
        to->setAccessibleName(thing.routeLabel);
        QObject::connect(to, &QAbstractButton::clicked, row, route);
        verbs->addWidget(to, 0, Qt::AlignTrailing);
    } else if (thing.erasure == KeptThing::Erasure::here) {
        // Shown only while there is something to erase.
        auto *button = new TextButton(u"Erase…"_s, TextButton::quiet(style::TypeStyle::Secondary));
        button->setObjectName(u"erase"_s);
        button->setAccessibleName(u"Erase "_s + thing.title.toLower() + u"…"_s);
        QObject::connect(button, &QAbstractButton::clicked, row, erase);
        verbs->addWidget(button, 0, Qt::AlignTrailing);
        button->setVisible(thing.exists);
    }
    verbs->addStretch(1);
    layout->addLayout(verbs);
    return row;
}

// A row made before shows the thing's new state in place, so its wrapped texts keep the height
// they were laid out with.
void updateKeptRow(QWidget *row, const KeptThing &thing)
{
    const QString where = AboutRules::homeAbbreviated(thing.path, home());
    row->setAccessibleName(thing.title + u", "_s + thing.state + u", at "_s + where);
    // Each part is looked up by name and skipped if the row lacks it, so one function serves rows
    // with different buttons.
    if (auto *state = row->findChild<QLabel *>(u"state"_s))
        state->setText(thing.state);
    if (auto *mark = row->findChild<MarkBar *>(u"mark"_s))
        mark->setOpacity(thing.exists ? 0.35 : 0.15);
    // Rows that route elsewhere or are never erased have no such button; the lookup then gives
    // null and nothing happens.
    if (auto *erase = row->findChild<QAbstractButton *>(u"erase"_s))
        erase->setVisible(thing.exists);
}

} // namespace

// Builders ---------------------------------------------------------------------------------------

KeptThing PrivacySettingsPage::notes(const NotesPreferences *preferences)
{
    KeptThing thing;
    thing.id = u"notes"_s;
    thing.title = u"Your notes"_s;
    thing.detail = u"Everything you dictate inside Quillora, as plain Markdown you can read with "
                   u"anything. There is no erase button here because Quillora never deletes a "
                   u"note — they are your files, in your folder, and the file manager is the "
                   u"right tool for that."_s;
    // Without preferences the row still names a folder under the home directory, and the state
    // below then reads "Not reachable".
    thing.path
        = preferences ? preferences->root() : QDir(home()).filePath(u"Documents/Quillora Notes"_s);
    thing.state = preferences && preferences->folderState() == NotesFolderState::ready
        ? u"Yours"_s
        : u"Not reachable"_s;
    // exists() accepts a folder, which is what this thing is. The other builders ask isFile(), so
    // a folder at their path counts as absent.
    thing.exists = QFileInfo::exists(thing.path);
    thing.erasure = KeptThing::Erasure::never;
    return thing;
}

// `rows` is looked at only once `counted` is true. Until then the state is "Counting…"; afterwards
// an empty `rows` means the count failed or no store was available, and historyState words that
// case.
KeptThing PrivacySettingsPage::history(const QString &path, std::optional<qint64> rows,
                                       bool counted)
{
    KeptThing thing;
    thing.id = u"history"_s;
    thing.title = u"History"_s;
    thing.detail = u"The text of everything you dictated into another app, so you can find it "
                   u"again. Nothing you dictate into a note is here, and nothing said while an "
                   u"excluded app was in front is either."_s;
    thing.path = path;
    thing.state = counted ? PrivacyCopy::historyState(rows) : u"Counting…"_s;
    thing.exists = QFileInfo(path).isFile();
    thing.erasure = KeptThing::Erasure::routesTo;
    // Used by the row's route button, which asks for this page instead of erasing anything here.
    thing.route = SettingsPage::history;
    thing.routeLabel = u"Erase in History"_s;
    return thing;
}

// A null model gives an empty path and zero days. An empty path is no file, so `exists` is false
// and the erase button stays hidden.
KeptThing PrivacySettingsPage::usage(const UsageModel *usage)
{
    KeptThing thing;
    thing.id = u"usage"_s;
    thing.title = u"Usage counts"_s;
    thing.detail = u"A date, how many times you dictated, how many words and how long you spoke. "
                   u"No text, no app names, nothing to read."_s;
    thing.path = usage ? usage->path() : QString();
    // The state comes from the model's days, while `exists` below comes from the disk; the two are
    // read separately.
    thing.state = PrivacyCopy::usageState(usage ? usage->days().size() : 0);
    thing.exists = QFileInfo(thing.path).isFile();
    thing.erasure = KeptThing::Erasure::here;
    thing.eraseWarning = u"The counters on Home go back to zero. Your notes and your history are "
                         u"untouched."_s;
    return thing;
}

KeptThing PrivacySettingsPage::diagnostics(const QString &path)
{
    KeptThing thing;
    thing.id = u"diagnostics"_s;
    thing.title = u"Diagnostics"_s;
    thing.detail = u"Written when Quillora is launched with QUILLORA_DIAG=1, and a few lines about "
                   u"signing in always. Which keys were pressed by name, which providers were "
                   u"chosen, whether a permission answered — never anything you said."_s;
    thing.path = path;
    const QFileInfo info(path);
    // The size stands for both facts: no value means no file, and a value means there is one to
    // erase. An empty log has size 0, which is still a value, so it counts as existing. State and
    // `exists` come from the same reading and cannot disagree.
    const std::optional<qint64> size
        = info.isFile() ? std::optional<qint64>(info.size()) : std::nullopt;
    thing.state = PrivacyCopy::diagnosticsState(size);
    thing.exists = size.has_value();
    thing.erasure = KeptThing::Erasure::here;
    thing.eraseWarning = u"The log is deleted. If Quillora is running with diagnostics on it "
                         u"starts a new one on the next line it writes."_s;
    return thing;
}

// Page -------------------------------------------------------------------------------------------

PrivacySettingsPage::PrivacySettingsPage(Models models, QWidget *parent)
    : SettingsPageView(SettingsPage::privacy, parent)
    , m_models(std::move(models))
{
    setMaximumWidth(600);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(32);

    // Without a title no card is made, and notice() returns null; callers have to allow for that.
    if (const std::optional<QString> title = PrivacyCopy::noticeTitle(m_models.facts)) {
        m_notice = new NoticeCard(*title, PrivacyCopy::noticeMessage(m_models.facts));
        m_notice->setMaximumWidth(600);
        // In a row with a stretch, so its wrapped height is measured at the width it gets.
        auto *row = new QHBoxLayout;
        row->addWidget(m_notice, 1);
        row->addStretch(0);
        page->addLayout(row);
    }

    QVBoxLayout *leaves = PageBlocks::block(page, u"What leaves this computer"_s);
    m_claims = new RowCard;
    // The facts are read only in this constructor, so the claims and the notice stay as they are
    // while the page lives.
    for (const PrivacyClaimFacts &claim : PrivacyCopy::claims(m_models.facts))
        m_claims->addRow(claimRow(claim));
    leaves->addWidget(m_claims);

    QVBoxLayout *kept = PageBlocks::block(page, u"What is kept, and where"_s);
    m_keptCard = new RowCard;
    kept->addWidget(m_keptCard);
    kept->addLayout(PageBlocks::note(
        u"Everything else in that folder is settings — your keys, your language, the apps you "
        u"excluded. None of it holds anything you said."_s,
        style::TypeStyle::Secondary, style::surface().textQuiet, 520));
    // The page shows what is on disk as it is made; the history's count follows. The rows are
    // made before the controls under them, so Tab reaches them in reading order.
    rebuild();

    // The polish engine's trouble, following readiness.
    m_strip = new QWidget;
    m_strip->setObjectName(u"polishTrouble"_s);
    auto *strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(12);
    strip->addWidget(new MarkBar(style::surface().fault, 1.0), 0, Qt::AlignTop);
    m_stripText
        = new TokenLabel(QString(), style::TypeStyle::Secondary, style::surface().textQuiet);
    m_stripText->setWordWrap(true);
    m_stripText->setMaximumWidth(400);
    strip->addWidget(m_stripText, 1);
    strip->addSpacing(12);
    auto *fix
        = new TextButton(u"Fix in Permissions"_s, TextButton::quiet(style::TypeStyle::Secondary));
    fix->setAccessibleName(fix->text());
    // The two pages have no direct link. This one asks for the other by signal and leaves the
    // requirement in the readiness store, from which the permissions page reads the row to single
    // out.
    connect(fix, &QAbstractButton::clicked, this, [this] {
        Q_EMIT openRequested(SettingsPage::permissions);
        m_models.readiness.setFocusedRequirement(Requirement::polishEngine);
    });
    strip->addWidget(fix, 0, Qt::AlignTop);
    page->addWidget(m_strip);
    page->addStretch(1);
    // The signal below reports later changes only, so the strip's first state is set here.
    refreshStrip();
    connect(&m_models.readiness, &ReadinessStore::readinessChanged, this,
            [this] { refreshStrip(); });
    // A dictation counted, or the counts erased, shows in the usage row at once.
    connect(&m_models.usage, &UsageModel::changed, this, [this] { fillKept(); });
}

PrivacySettingsPage::~PrivacySettingsPage()
{
    // Ended before the members are destroyed. A countRows still waiting on the store then finds
    // its watch false when it resumes and leaves the page alone.
    m_lifetime.end();
}

void PrivacySettingsPage::rebuild()
{
    // The old count is forgotten before the fill, so the history row reads "Counting…" until the
    // new one arrives.
    m_counted = false;
    m_rows.reset();
    fillKept();
    countHistory();
}

// Builds the four things anew from the disk and the models, with whatever history count is at
// hand. It starts no count itself, so a change in the usage model can refresh the rows without
// setting the history back to "Counting…".
void PrivacySettingsPage::fillKept()
{
    const QString historyPath = m_models.historyPath;
    // The order is fixed, because existing rows are matched to these things by position.
    m_kept = { notes(&m_models.notes), history(historyPath, m_rows, m_counted),
               usage(&m_models.usage), diagnostics(m_models.diagnosticsPath) };
    const QList<QWidget *> rows = m_keptCard->rows();
    // On the first call the card has 0 rows against 4 things, so the rows are made below. From
    // then on it is 4 against 4, and they are updated in place.
    if (rows.size() == m_kept.size()) {
        for (qsizetype i = 0; i < rows.size(); ++i)
            updateKeptRow(rows[i], m_kept[i]);
        return;
    }
    m_keptCard->clear();
    for (const KeptThing &thing : m_kept) {
        // Copied for the lambdas: m_kept is replaced at each fill, and a reference into it would
        // dangle by the time a button is pressed. Things without a route carry the default one,
        // which keptRow connects to nothing.
        const QString id = thing.id;
        const SettingsPage to = thing.route;
        m_keptCard->addRow(keptRow(
            thing, [this, id] { showInFileManager(id); }, [this, id] { erase(id); },
            [this, to] { Q_EMIT openRequested(to); }));
    }
}

void PrivacySettingsPage::countHistory()
{
    // Raising the number makes every count still queued or running out of date.
    const quint64 generation = ++m_countGeneration;
    // The page shows first; the count follows from the event loop, so a long history never
    // holds the page back.
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            // With two rebuilds before the event loop turns, the first queued call holds 1 while
            // the member is already 2, so only the second one counts. The task returned is not
            // kept; a QCoro coroutine runs to its end without an owner.
            if (generation == m_countGeneration)
                countRows(this, m_lifetime.watch(), m_models.history, generation);
        },
        Qt::QueuedConnection);
}

// Static, so that no member is touched through an implicit `this` after a wait. The page may be
// destroyed while the coroutine is suspended; `page` may be used only after `alive` has been
// tested again. The watch is passed by value and lives in the coroutine's own frame.
QCoro::Task<> PrivacySettingsPage::countRows(PrivacySettingsPage *page, Lifetime::Watch alive,
                                             HistoryService &history, quint64 generation)
{
    std::optional<qint64> rows;
    try {
        HistoryStore *store = co_await history.store();
        if (!alive)
            co_return;
        // Without a store `rows` stays empty, but the count still finishes below, so the row does
        // not read "Counting…" for good.
        if (store) {
            // Counted on the store's worker: a long history is not counted on the window's thread.
            QCoro::Task<HistoryExtent> measuring = store->extent();
            const HistoryExtent extent = co_await std::move(measuring);
            rows = extent.count;
        }
    } catch (const std::exception &) {
        // A failure ends the same way as a missing store: counted, with no number.
        rows.reset();
    }
    // The order of the tests matters: `alive` comes first, so a destroyed page's generation is
    // never read. A result from generation 3 is dropped when the page is at 4, because the newer
    // count will bring its own.
    if (!alive || generation != page->m_countGeneration)
        co_return;
    // Both members are set before the fill, which reads them to word the history row.
    page->m_rows = rows;
    page->m_counted = true;
    page->fillKept();
}

void PrivacySettingsPage::refreshStrip()
{
    const RequirementStatus status = m_models.readiness.readiness()[Requirement::polishEngine];
    const bool unavailable = status.kind() == RequirementStatus::Kind::unavailable;
    // The reason is asked for only in the unavailable state. Otherwise the old text stays in the
    // label, unseen, since the strip is hidden.
    if (unavailable)
        m_stripText->setText(PrivacyCopy::polishTrouble(status.reason()));
    m_strip->setVisible(unavailable);
}

void PrivacySettingsPage::showInFileManager(const QString &id)
{
    for (const KeptThing &thing : std::as_const(m_kept)) {
        if (thing.id != id)
            continue;
        // A missing file cannot be selected, so its folder is shown: for an absent /a/b/c.log that
        // is /a/b.
        const QString target = thing.exists ? thing.path : QFileInfo(thing.path).absolutePath();
        m_models.desktop.reveal(target);
        return;
    }
}

void PrivacySettingsPage::erase(const QString &id)
{
    // A copy and not a pointer, because a fill while the question is open would replace m_kept and
    // the entry with it.
    std::optional<KeptThing> found;
    for (const KeptThing &thing : std::as_const(m_kept)) {
        if (thing.id == id)
            found = thing;
    }
    // An unknown id, or a thing erased elsewhere or never, ends here. This method is public, so it
    // cannot rely on the row having offered an erase button.
    if (!found || found->erasure != KeptThing::Erasure::here)
        return;
    const QString question = PrivacyCopy::eraseQuestion(found->title);
    const bool confirmed = m_models.dialogs.confirmErase(this, question, found->eraseWarning);
    if (!confirmed)
        return;
    if (id == u"usage"_s) {
        // The home room's figures follow the model; a file that cannot be deleted keeps its
        // counts, and the row says so.
        m_models.usage.clear();
    } else if (id == u"diagnostics"_s) {
        // A log that cannot be removed stays; the row shows what is really on disk.
        QFile::remove(m_models.diagnosticsPath);
    }
    // Runs whether or not the removal worked, since the rows are filled from what is found now. It
    // also counts the history again.
    rebuild();
}

} // namespace Quillora

#include "moc_PrivacySettingsPage.cpp"
