/*
 * Builds the keys settings page as a notice card above a card of shortcut recorders and a reset
 * button. The recorders are made once in the constructor, while the notices are worked out again
 * from the shortcuts model and the readiness store whenever either signals a change. noticeItems
 * turns that state into a plain list, and rebuildNotices redraws the rows only when the list
 * differs from the one on screen. A click on a row's button goes to takeNotice, which either asks
 * for the permissions page or hands the offer back to the model.
 */
#include "app/Settings/Pages/KeysSettingsPage.h"

#include "Hotkeys/ShortcutsModel.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "app/Kit/WindowShell.h"
#include "Onboarding/ReadinessStore.h"
#include "Onboarding/RequirementCopy.h"
#include "Shell/SettingsPage.h"
#include "Shortcuts/ShortcutCopy.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// The thin mark that leads a notice: the fault colour on a fault, invisible on the others.
class NoticeMark final : public QWidget {
public:
    NoticeMark(bool fault, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_fault(fault)
    {
        // The size is the same on a fault and on other rows, so the texts beside the marks line up
        // even where nothing is painted.
        setFixedSize(2, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_fault)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double width = Look::isPaper() ? 1.5 : 2.0;
        // Centres the stripe in the 2 wide widget: on paper (2 - 1.5) / 2 leaves 0.25 on each
        // side, otherwise the offset is 0.
        p.fillRect(QRectF((2 - width) / 2, 0, width, 16), Look::color(style::surface().fault));
    }

private:
    bool m_fault;
};

// The 16 on the left matches the rows' padding, so the line starts under their content and runs to
// the right edge. The widget has no parent until the caller adds it to a layout.
QWidget *insetHairline()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 0, 0, 0);
    row->addWidget(new Hairline);
    return holder;
}

} // namespace

// The prefix keeps the kinds apart. A fault is keyed by its requirement's title and not by its
// sentence, so the identity holds when the headline changes with the status. The offer needs no
// more than its prefix, since noticeItems lists at most one.
QString KeyNotice::id() const
{
    switch (kind) {
    case Kind::fault:
        return u"fault-"_s + (requirement ? requirementTitle(*requirement) : QString());
    case Kind::line:
        return u"line-"_s + text;
    case Kind::offer:
        return u"offer"_s;
    }
    return {};
}

// The order of the rows is fixed here: the fault, the announcements, the saved keys not seen yet,
// then the offer. A null `readiness` leaves out only the fault.
std::vector<KeyNotice> KeysSettingsPage::noticeItems(const Readiness *readiness,
                                                     const ShortcutsModel &model)
{
    std::vector<KeyNotice> items;
    if (readiness) {
        // A requirement outside this page's polled set raises no notice here, even when it needs
        // attention. Among the others, the order of allRequirements decides which one is shown.
        const std::set<Requirement> polled = SettingsPages::polledRequirements(SettingsPage::keys);
        for (Requirement requirement : allRequirements) {
            const RequirementStatus status = (*readiness)[requirement];
            if (!polled.count(requirement) || !status.needsAttention())
                continue;
            // Only the first: one thing to fix at a time.
            items.push_back({ KeyNotice::Kind::fault, requirement,
                              RequirementCopy::headline(requirement, status), std::nullopt });
            break;
        }
    }
    for (const QString &announcement : model.announcements())
        items.push_back({ KeyNotice::Kind::line, std::nullopt, announcement, std::nullopt });
    for (ShortcutAction action : model.unseenSavedActions()) {
        items.push_back({ KeyNotice::Kind::line, std::nullopt,
                          ShortcutCopy::unseenSavedKey(action, model.bindings()[action]),
                          std::nullopt });
    }
    // The offer itself travels with its sentence, because its button label is read from it and
    // takeNotice must give it back to the model.
    if (const auto offer = model.slipOffer())
        items.push_back({ KeyNotice::Kind::offer, std::nullopt, offer->line(), offer });
    return items;
}

// An empty binding is passed as no value and not as an empty text, so that a missing key stays
// distinct from a glyph.
SettingsValue KeysSettingsPage::indexValue(const BindingSet &bindings)
{
    const ShortcutBinding binding = bindings[ShortcutAction::pushToTalk];
    return SettingsValues::keys(binding.isEmpty() ? std::nullopt
                                                  : std::optional<QString>(binding.glyph()));
}

KeysSettingsPage::KeysSettingsPage(ShortcutsModel &model, ReadinessStore &store, QWidget *parent)
    : SettingsPageView(SettingsPage::keys, parent)
    , m_model(model)
    , m_store(&store)
    , m_noticeCard(new Ground(Ground::Kind::Card, 12))
    , m_noticeRows(new QWidget)
    , m_keysCard(new Ground(Ground::Kind::Card, 12))
    , m_reset(new TextButton(u"Reset keys to defaults"_s, TextButton::secondary()))
{
    setMaximumWidth(600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // 32 points between the cards themselves; the card grounds keep room for their shadows.
    column->setSpacing(32 - 8 - 13);

    auto *noticeLayout = new QVBoxLayout(m_noticeCard);
    // The ground keeps its shadow's room as its own contents margins.
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(0);
    noticeLayout->addWidget(m_noticeRows);
    auto *rows = new QVBoxLayout(m_noticeRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(m_noticeCard);

    auto *keys = new QVBoxLayout(m_keysCard);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(0);
    for (ShortcutAction action : allShortcutActions) {
        // Empty only before the first recorder, so the lines fall between recorders: three actions
        // get two. The line above the reset block is added after the loop.
        if (!m_recorders.isEmpty())
            keys->addWidget(insetHairline());
        auto *holder = new QWidget;
        auto *padding = new QVBoxLayout(holder);
        padding->setContentsMargins(16, 16, 16, 16);
        auto *recorder = new ShortcutRecorderView(model, action, true);
        // Fix this and Open Accessibility land on the permissions page, focused on what is
        // missing.
        connect(recorder, &ShortcutRecorderView::settingsRequested, this,
                [this](Requirement requirement) {
                    // The focus is set before the page is asked for, so the permissions page can
                    // open on the right requirement. Without a store the page is still requested.
                    if (m_store)
                        m_store->setFocusedRequirement(requirement);
                    Q_EMIT openRequested(SettingsPage::permissions);
                });
        padding->addWidget(recorder);
        keys->addWidget(holder);
        m_recorders.append(recorder);
    }
    keys->addWidget(insetHairline());
    auto *resetBlock = new QWidget;
    auto *reset = new QVBoxLayout(resetBlock);
    reset->setContentsMargins(16, 16, 16, 16);
    reset->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new SectionHeading(u"Reset"_s));
    auto *explanation
        = new TokenLabel(u"Every key above goes back to the one Quillora shipped with."_s,
                         style::TypeStyle::Secondary, style::surface().textQuiet);
    explanation->setWordWrap(true);
    texts->addWidget(explanation);
    reset->addLayout(texts);
    m_reset->setAccessibleName(m_reset->text());
    reset->addWidget(m_reset, 0, Qt::AlignLeading);
    keys->addWidget(resetBlock);
    column->addWidget(m_keysCard);
    column->addStretch(1);

    connect(m_reset, &QAbstractButton::clicked, this, [this] { m_model.resetToDefaults(); });
    connect(&m_model, &ShortcutsModel::bindingsChanged, this, &KeysSettingsPage::rebuildNotices);
    connect(&m_model, &ShortcutsModel::announcementsChanged, this,
            &KeysSettingsPage::rebuildNotices);
    connect(&m_model, &ShortcutsModel::monitorChanged, this, &KeysSettingsPage::rebuildNotices);
    connect(&store, &ReadinessStore::readinessChanged, this, &KeysSettingsPage::rebuildNotices);
    // Must come after m_noticeRows has its layout, which rebuildNotices empties and fills.
    rebuildNotices();
}

// `id` is what KeyNotice::id returns. Rows without a button are not in the map, and a returned
// button is good only until the next rebuild.
TextButton *KeysSettingsPage::noticeButton(const QString &id) const
{
    const auto it = m_noticeButtons.find(id);
    return it == m_noticeButtons.end() ? nullptr : it->second;
}

void KeysSettingsPage::rebuildNotices()
{
    // Once the store is gone the readiness is null, and a fault row drops out at the next rebuild.
    std::vector<KeyNotice> fresh = noticeItems(m_store ? &m_store->readiness() : nullptr, m_model);
    // An unchanged list keeps its widgets, and with them a button's focus. m_built lets the first
    // call through: both lists may be empty then, and the card would otherwise not be hidden.
    if (m_built && fresh == m_notices)
        return;
    m_built = true;
    m_notices = std::move(fresh);
    // Emptied before the rows go, so noticeButton cannot hand out a button that is waiting to be
    // deleted.
    m_noticeButtons.clear();
    auto *rows = static_cast<QVBoxLayout *>(m_noticeRows->layout());
    while (QLayoutItem *item = rows->takeAt(0)) {
        // A row's own button may be what asked for this rebuild: it goes once control is back.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt gives up the item, and deleting it does not delete its widget.
        delete item;
    }
    bool first = true;
    for (const KeyNotice &notice : m_notices) {
        if (!first)
            rows->addWidget(insetHairline());
        first = false;
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(12);
        const bool fault = notice.kind == KeyNotice::Kind::fault;
        line->addWidget(new NoticeMark(fault), 0, Qt::AlignTop);
        auto *text
            = new TokenLabel(notice.text, style::TypeStyle::Secondary, style::surface().textQuiet);
        text->setWordWrap(true);
        line->addWidget(text, 1, Qt::AlignTop);
        QString buttonTitle;
        if (fault)
            buttonTitle = u"Fix in Permissions"_s;
        else if (notice.offer)
            buttonTitle = notice.offer->buttonLabel();
        if (!buttonTitle.isEmpty()) {
            auto *button
                = new TextButton(buttonTitle, TextButton::quiet(style::TypeStyle::Secondary));
            button->setAccessibleName(buttonTitle);
            button->setAccessibleDescription(fault ? u"Needs attention"_s : QString());
            // The notice is captured by value: m_notices is replaced during a rebuild, which the
            // click itself can cause.
            connect(button, &QAbstractButton::clicked, this,
                    [this, notice] { takeNotice(notice); });
            line->addWidget(button, 0, Qt::AlignTop);
            // Only a fault and an offer have buttons, and the list holds at most one of each, so
            // no identity overwrites another.
            m_noticeButtons[notice.id()] = button;
        }
        row->setAccessibleName(notice.text);
        row->setAccessibleDescription(fault ? u"Needs attention"_s : QString());
        rows->addWidget(row);
    }
    m_noticeCard->setVisible(!m_notices.empty());
}

void KeysSettingsPage::takeNotice(const KeyNotice &notice)
{
    if (notice.kind == KeyNotice::Kind::fault && notice.requirement) {
        // Focusing a requirement may already take the room to the permissions page and away
        // from this one.
        const QPointer<KeysSettingsPage> self(this);
        if (m_store)
            m_store->setFocusedRequirement(*notice.requirement);
        if (self)
            Q_EMIT openRequested(SettingsPage::permissions);
        return;
    }
    if (notice.kind == KeyNotice::Kind::offer && notice.offer) {
        m_model.acceptSlipOffer(*notice.offer);
        // When the model's own signals have already led to a rebuild, the comparison in
        // rebuildNotices makes this call return early.
        rebuildNotices();
    }
}

} // namespace Quillora

#include "moc_KeysSettingsPage.cpp"
