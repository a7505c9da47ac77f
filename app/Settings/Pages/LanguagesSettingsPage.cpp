/*
 * Shows the language settings: a picker for the spoken language, one for the written language,
 * lines that explain the current choice, and a searchable list of languages to tick or download.
 * The controls write to the languages model, and its signals lead back to refresh, which brings
 * the widgets in line with it. refreshRows does the least it can: nothing when the facts are the
 * same, an update in place when the same languages are listed, and a rebuild otherwise. The longer
 * page constructor adds a formatting card whose switch is saved through the readiness store.
 */
#include "app/Settings/Pages/LanguagesSettingsPage.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/Style/Tokens.h"
#include "Language/LanguageCopy.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Settings/SettingsIndexView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr int measure = 496;
constexpr int listWidth = 600;
// Room for six rows of the minimum height, 6 × 44 = 264, not counting the dividers between them.
constexpr int rowsHeight = 264;
constexpr int findWidth = 260;
constexpr int findHeight = 32;
constexpr int rowSide = 16;
constexpr int rowMinHeight = 44;
constexpr int checkWidth = 18;
constexpr int rowSpacing = 12;

// A text that wraps within `width`; in a row with a stretch, so its height is measured at the
// width it gets.
QHBoxLayout *measured(QLabel *label, int width = measure)
{
    label->setWordWrap(true);
    label->setMaximumWidth(width);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The label must stay the row's first item: explanationLines looks for it at index 0.
    row->addWidget(label, 1);
    // Takes the width left over once the label has reached its maximum, which keeps the label at
    // the leading edge.
    row->addStretch(0);
    return row;
}

// A layout's items, widgets and nested layouts alike, gone.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once because deleteLater waits for the event loop, and the old widget
            // would stay on screen beside its replacement until then.
            widget->hide();
            widget->deleteLater();
        }
        // A nested layout is its own item, so it is emptied first and then destroyed by the delete
        // below. Layouts inside a widget are not visited; they go with the widget.
        if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
}

// Gives a layout a widget of its own, so that the whole group can be shown or hidden with one
// call. The widget takes ownership of the layout, and the layout loses its margins.
QWidget *hosted(QLayout *layout)
{
    auto *widget = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

} // namespace

// Row ------------------------------------------------------------------------------------------

LanguageRowView::LanguageRowView(Facts facts, std::function<void(bool)> choose,
                                 std::function<void()> download, QWidget *parent)
    : QWidget(parent)
    , m_facts(facts)
    , m_check(new QCheckBox)
    , m_action(new TextButton(LanguageCopy::getIt, TextButton::secondary()))
{
    const auto &s = style::surface();
    setMinimumHeight(rowMinHeight);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(rowSpacing);
    // The stripe's width is rounded up so that the content never overlaps it: 1.5 becomes 2, and
    // the tick starts at 2 + 16 = 18.
    row->setContentsMargins(int(std::ceil(stripeWidth())) + rowSide, 0, rowSide, 0);

    m_check->setFixedWidth(checkWidth);
    // toggled also fires when code changes the tick, which is why present blocks the signals
    // around setChecked. An empty `choose` is allowed and makes the tick do nothing more.
    connect(m_check, &QCheckBox::toggled, this, [choose = std::move(choose)](bool on) {
        if (choose)
            choose(on);
    });
    row->addWidget(m_check, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->setContentsMargins(0, 6, 0, 6);
    m_name = new TokenLabel(QString(), style::TypeStyle::Body, s.textPrimary);
    m_detail = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textQuiet);
    m_detail->setWordWrap(true);
    // Two lines at most.
    m_detail->setMaximumHeight(m_detail->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);

    // One callback serves both titles the button can have, the first download and another try
    // after a stalled one.
    connect(m_action, &QAbstractButton::clicked, this, [download = std::move(download)] {
        if (download)
            download();
    });
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    m_state = new TokenLabel(QString(), style::TypeStyle::Caption, s.textQuiet);
    row->addWidget(m_state, 0, Qt::AlignVCenter);
    m_facts.availability = LanguageAvailability::ready;
    // Inverting the tick makes the stored facts differ from `facts`, so present cannot take them
    // for already drawn. The name, still empty here, forces the first drawing as well.
    m_facts.isChosen = !facts.isChosen;
    present(facts);
}

// Brings the existing widgets in line with `facts` without replacing any, so the row keeps its
// focus and its place in the list. Equal facts return early once the name has been filled in.
void LanguageRowView::present(const Facts &facts)
{
    const bool first = m_name->text().isEmpty();
    if (!first && facts == m_facts)
        return;
    m_facts = facts;
    const auto &s = style::surface();
    const QString name = m_facts.language.displayName();
    const QString detail
        = LanguageCopy::detail(m_facts.availability, m_facts.language, m_facts.sibling);
    {
        // Without the blocker setChecked would emit toggled and write the model's own state back
        // to it in the middle of a refresh. The scope ends right after, so the user's clicks are
        // heard again.
        const QSignalBlocker quiet(m_check);
        m_check->setChecked(m_facts.isChosen);
    }
    m_check->setEnabled(m_facts.canChoose);
    m_check->setAccessibleName(name);
    m_name->setText(name);
    m_name->setToken(m_facts.canChoose ? s.textPrimary : s.textDisabled);
    // Drawn faint on purpose: it is not a text to read but a language that cannot be ticked yet.
    m_name->setEnabled(m_facts.canChoose);
    m_detail->setText(detail);

    // At most one of the two gets a value: a button where a download can be started, a word where
    // there is nothing to press, and neither for a language that is ready.
    std::optional<QString> action;
    std::optional<QString> state;
    switch (m_facts.availability) {
    case LanguageAvailability::ready:
        break;
    case LanguageAvailability::needsDownload:
        action = LanguageCopy::getIt;
        break;
    case LanguageAvailability::downloading:
        state = LanguageCopy::gettingIt;
        break;
    case LanguageAvailability::downloadStalled:
        action = LanguageCopy::tryAgain;
        break;
    case LanguageAvailability::unsupported:
        state = LanguageCopy::unavailable;
        break;
    }
    m_action->setText(action.value_or(QString()));
    // The language's name is added because several rows can carry a button with the same title.
    m_action->setAccessibleName(action.value_or(QString()) + u", "_s + name);
    m_action->setVisible(action.has_value());
    // The capitals are for the eye only; the accessible name keeps the words as LanguageCopy has
    // them.
    m_state->setText(state.value_or(QString()).toUpper());
    m_state->setAccessibleName(state.value_or(QString()));
    m_state->setVisible(state.has_value());
    setAccessibleName(name + u", "_s + detail);
    // The stripe is painted by the row itself, so a change of its colour needs a repaint of its
    // own.
    update();
}

double LanguageRowView::stripeWidth()
{
    return Look::isPaper() ? 1.5 : 2.0;
}

// Where the texts start, for the dividers to line up with. On paper this is 1.5 + 16 + 18 + 12 =
// 47.5, which refreshRows rounds to 48, the same place the constructor's rounded margin gives: 18
// + 18 + 12. Keep the sum in step with the row's layout.
double LanguageRowView::contentInset()
{
    return stripeWidth() + rowSide + checkWidth + rowSpacing;
}

// Availability outranks the tick: a ticked language that is unsupported shows the fault colour,
// and one being downloaded looks the same ticked or not. Only a ready language shows its tick in
// the stripe.
QColor LanguageRowView::stripeColor() const
{
    const auto &s = style::surface();
    switch (m_facts.availability) {
    case LanguageAvailability::needsDownload:
    case LanguageAvailability::downloading:
        return Look::color(s.ruleActive);
    case LanguageAvailability::downloadStalled:
    case LanguageAvailability::unsupported:
        return Look::color(s.fault);
    case LanguageAvailability::ready:
        break;
    }
    return Look::color(m_facts.isChosen ? s.ruleActive : s.ruleIdle);
}

void LanguageRowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRectF(0, 0, stripeWidth(), height()), stripeColor());
}

// The page's card ------------------------------------------------------------------------------

LanguagesSettingsView::LanguagesSettingsView(LanguagesModel &languages, SpokenLanguage system,
                                             QWidget *parent)
    : QWidget(parent)
    , m_languages(&languages)
    , m_system(std::move(system))
    , m_listenIn(new QComboBox)
    , m_writeIn(new QComboBox)
{
    const auto &s = style::surface();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeSectionHeading(LanguageCopy::heading));

    // Listen in.
    auto *mode = new QHBoxLayout;
    mode->setSpacing(12);
    auto *listenLabel = new TokenLabel(LanguageCopy::listenIn, style::TypeStyle::Body, s.textBody);
    listenLabel->setBuddy(m_listenIn);
    m_listenIn->setAccessibleName(LanguageCopy::listenIn);
    m_listenIn->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mode->addWidget(listenLabel);
    mode->addWidget(m_listenIn);
    mode->addStretch(1);
    column->addLayout(mode);
    // activated comes from the user's choice alone and not from setCurrentIndex, so filling the
    // picker in refreshPickers does not write to the settings.
    connect(m_listenIn, &QComboBox::activated, this, [this](int index) {
        if (!m_languages)
            return;
        const QString tag = m_listenIn->itemData(index).toString();
        // A copy is changed and given back whole, so the candidates and the output language keep
        // their values. An empty tag stands for the automatic option.
        LanguageSettings settings = m_languages->settings();
        settings.setSelection(tag.isEmpty() ? LanguageSelection::automatic()
                                            : LanguageSelection::fixed(SpokenLanguage(tag)));
        m_languages->setSettings(settings);
    });

    // Why Auto picks what it picks, or what stops dictation.
    m_explanation = new QVBoxLayout;
    m_explanation->setSpacing(4);
    // refreshExplanation reaches this host through parentWidget to hide it when there are no
    // lines.
    column->addWidget(hosted(m_explanation));

    // Write in.
    auto *written = new QHBoxLayout;
    written->setSpacing(12);
    auto *writeLabel = new TokenLabel(LanguageCopy::writeIn, style::TypeStyle::Body, s.textBody);
    writeLabel->setBuddy(m_writeIn);
    m_writeIn->setAccessibleName(LanguageCopy::writeIn);
    m_writeIn->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    written->addWidget(writeLabel);
    written->addWidget(m_writeIn);
    written->addStretch(1);
    column->addLayout(written);
    connect(m_writeIn, &QComboBox::activated, this, [this](int index) {
        if (!m_languages)
            return;
        const QString tag = m_writeIn->itemData(index).toString();
        std::optional<SpokenLanguage> output;
        // The tag is looked up in the list as it is at the moment of the choice. The first option
        // has an empty tag and matches nothing, so `output` stays empty and the text is written in
        // the spoken language; a tag no longer offered ends the same way.
        for (const SpokenLanguage &language : m_languages->writable()) {
            if (!tag.isEmpty() && language.identifier() == tag) {
                output = language;
                break;
            }
        }
        LanguageSettings settings = m_languages->settings();
        settings.setOutput(output);
        m_languages->setSettings(settings);
    });
    m_caveat = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textQuiet);
    column->addLayout(measured(m_caveat));
    m_error = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textQuiet);
    m_error->setObjectName(u"writeError"_s);
    column->addLayout(measured(m_error));

    // The list.
    m_checking = new TokenLabel(LanguageCopy::checking, style::TypeStyle::Secondary, s.textQuiet);
    column->addLayout(measured(m_checking));
    auto *list = new QVBoxLayout;
    list->setSpacing(8);
    m_title = new TokenLabel(QString(), style::TypeStyle::Title, s.textPrimary);
    list->addWidget(m_title);
    m_findWell = new Ground(Ground::Kind::Well, 8);
    m_findWell->setFixedHeight(findHeight);
    m_findWell->setMaximumWidth(findWidth);
    auto *findRow = new QHBoxLayout(m_findWell);
    findRow->setContentsMargins(12, 0, 12, 0);
    m_find = new QLineEdit;
    // The well around the field draws its surroundings, so the field gives up its own frame, its
    // background and the focus ring of macOS.
    m_find->setFrame(false);
    m_find->setFont(style::font(style::TypeStyle::Body));
    m_find->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_find->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Look::color(style::surface().textPrimary));
    m_find->setPalette(palette);
    m_find->setAccessibleName(u"Find a language"_s);
    findRow->addWidget(m_find);
    list->addWidget(m_findWell);
    // The query filters the rows only, so typing leaves the pickers and the explanation alone.
    connect(m_find, &QLineEdit::textChanged, this, [this] { refreshRows(); });
    m_card = new Ground(Ground::Kind::Raised, 12);
    m_card->setMaximumWidth(listWidth);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(0);
    list->addWidget(m_card);
    auto *footer = new TokenLabel(LanguageCopy::footer, style::TypeStyle::Secondary, s.textQuiet);
    list->addLayout(measured(footer));
    m_list = hosted(list);
    column->addWidget(m_list);

    // One handler is enough because refresh reads everything from the model again. The pickers and
    // the rows compare before they change, so a signal that does not concern them costs little.
    for (const auto signal :
         { &LanguagesModel::settingsChanged, &LanguagesModel::lastWriteErrorChanged,
           &LanguagesModel::supportedChanged, &LanguagesModel::isCheckingChanged,
           &LanguagesModel::availabilityChanged })
        connect(&languages, signal, this, [this] { refresh(); });
    // The stripe's width and the dividers' inset follow the appearance.
    Look::onChange(this, [this] {
        // Turns off both shortcuts in refreshRows. The margins and insets are fixed when a row or
        // divider is built, so an update in place would keep the old ones.
        m_drawnOnce = false;
        refreshRows();
    });
    // Must come last, since it touches the labels, pickers and list made above.
    refresh();
}

void LanguagesSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asks for a fresh look each time the view is shown; changes the model announces come back
    // through refresh.
    if (m_languages)
        m_languages->refreshAvailability();
}

// Reads the labels back from the layout, so there is no second list to keep in step. Labels
// removed by clear are no longer found, even while they wait to be deleted.
QList<QLabel *> LanguagesSettingsView::explanationLines() const
{
    QList<QLabel *> lines;
    for (int i = 0; i < m_explanation->count(); ++i) {
        if (QLayout *row = m_explanation->itemAt(i)->layout()) {
            if (auto *label = qobject_cast<QLabel *>(row->itemAt(0)->widget()))
                lines.append(label);
        }
    }
    return lines;
}

void LanguagesSettingsView::refresh()
{
    if (!m_languages)
        return;
    // refreshPickers and refreshExplanation use the model without a test of their own and rely on
    // the one above.
    refreshPickers();
    refreshExplanation();
    const LanguageSettings &settings = m_languages->settings();
    const std::optional<SpokenLanguage> &output = settings.output();
    m_caveat->setText(output ? LanguageCopy::translationCaveat(output->displayName()) : QString());
    m_caveat->setVisible(output.has_value());
    const std::optional<QString> &error = m_languages->lastWriteError();
    m_error->setText(error ? LanguageCopy::writeError(*error) : QString());
    m_error->setVisible(error.has_value());
    const bool checking = m_languages->isChecking();
    m_checking->setVisible(checking);
    // The list is hidden during the check but still refreshed below, so it is up to date when it
    // appears.
    m_list->setVisible(!checking);
    m_title->setText(settings.selection().isAuto() ? LanguageCopy::titleAuto
                                                   : LanguageCopy::titlePinned);
    // The number is that of all supported languages, whatever the query leaves in the list.
    m_find->setPlaceholderText(LanguageCopy::findPlaceholder(m_languages->supported().size()));
    refreshRows();
}

namespace {

// Fills a picker with `options` (text and tag) and shows `current`, or nothing when it is not
// among them. Options that did not change are left alone, so an open list stays open when the
// model announces something else.
void fill(QComboBox *picker, const QList<std::pair<QString, QString>> &options,
          const QString &current)
{
    const QSignalBlocker quiet(picker);
    // Differing counts end the comparison before an option is read, so `options` is not indexed
    // past its end.
    bool same = picker->count() == options.size();
    for (int i = 0; same && i < picker->count(); ++i)
        same = picker->itemText(i) == options[i].first
            && picker->itemData(i).toString() == options[i].second;
    if (!same) {
        picker->clear();
        for (const auto &[text, tag] : options)
            picker->addItem(text, tag);
    }
    // findData gives -1 for a tag that is not there, and that index clears the selection. An empty
    // `current` finds the first option, which both callers give an empty tag.
    picker->setCurrentIndex(picker->findData(current));
}

} // namespace

void LanguagesSettingsView::refreshPickers()
{
    const LanguageSettings &settings = m_languages->settings();
    // The empty tag is what the picker's handler reads back as the automatic selection, so this
    // entry must keep it.
    QList<std::pair<QString, QString>> listen { { LanguageCopy::autoOption, QString() } };
    for (const SpokenLanguage &language : m_languages->pinnable())
        listen.append({ language.displayName(), language.identifier() });
    const std::optional<SpokenLanguage> &pinned = settings.selection().pinned();
    fill(m_listenIn, listen, pinned ? pinned->identifier() : QString());

    QList<std::pair<QString, QString>> write { { LanguageCopy::sameAsSpoken, QString() } };
    for (const SpokenLanguage &language : m_languages->writable())
        write.append({ language.displayName(), language.identifier() });
    // An output language that is not offered shows no option; the caveat still names it.
    const std::optional<SpokenLanguage> &output = settings.output();
    fill(m_writeIn, write, output ? output->identifier() : QString());
}

TokenLabel *LanguagesSettingsView::line(const QString &text, bool lead)
{
    const auto &s = style::surface();
    auto *label = lead ? new TokenLabel(text, style::TypeStyle::Body, s.textBody)
                       : new TokenLabel(text, style::TypeStyle::Secondary, s.textQuiet);
    m_explanation->addLayout(measured(label));
    return label;
}

void LanguagesSettingsView::refreshExplanation()
{
    // The lines are rebuilt on each refresh without a comparison, since they are few and take no
    // input.
    clear(m_explanation);
    const LanguageSettings &settings = m_languages->settings();
    const bool checking = m_languages->isChecking();
    // Three cases: a pinned language gets a line only when it is not ready, automatic choice with
    // candidates says where it starts and what it uses, and automatic choice without any says that
    // nothing is chosen. Lines about missing readiness wait until the check is over. With a pinned
    // language that is ready no line is added, and the host is hidden at the end.
    if (const std::optional<SpokenLanguage> &pinned = settings.selection().pinned()) {
        if (!checking && m_languages->availability(*pinned) != LanguageAvailability::ready)
            line(LanguageCopy::pinnedNotReady(*pinned), true);
    } else if (!settings.candidates().isEmpty()) {
        line(LanguageCopy::autoStartsWith(settings.resolved(std::nullopt, m_system)), true);
        line(LanguageCopy::autoUses, false);
        if (const std::optional<QString> cost
            = LanguageCopy::autoCost(settings.candidates().size()))
            line(*cost, false);
    } else if (!checking) {
        line(LanguageCopy::nothingChosen(
                 m_system, m_languages->availability(m_system) == LanguageAvailability::ready),
             true);
    }
    m_explanation->parentWidget()->setVisible(m_explanation->count() > 0);
}

void LanguagesSettingsView::refreshRows()
{
    if (!m_languages)
        return;
    const LanguageSettings &settings = m_languages->settings();
    QList<LanguageRowView::Facts> facts;
    for (const SpokenLanguage &language : m_languages->rows(m_find->text())) {
        LanguageRowView::Facts row;
        row.language = language;
        row.availability = m_languages->availability(language);
        row.isChosen = settings.candidates().contains(language);
        // A chosen language stays enabled even when it is not ready, so the user can untick it.
        // One that is neither chosen nor ready cannot be ticked.
        row.canChoose = row.isChosen || row.availability == LanguageAvailability::ready;
        row.sibling = m_languages->workingSibling(language);
        facts.append(row);
    }
    const QString query = LanguageCopy::trimmedQuery(m_find->text());
    // Two empty results have equal facts, but their message names the query: going from "xx" to
    // "xxy" must still redraw it. With rows on show, the facts alone decide.
    if (m_drawnOnce && facts == m_drawn && (!facts.isEmpty() || query == m_drawnQuery))
        return;
    // Same languages in the same order, the condition for reusing the rows by index. An empty
    // result says no, so that its message is built anew.
    const auto sameLanguages = [&] {
        if (facts.isEmpty() || facts.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < facts.size(); ++i) {
            if (!(facts[i].language == m_rows[i]->facts().language))
                return false;
        }
        return true;
    };
    if (m_drawnOnce && sameLanguages()) {
        m_drawn = facts;
        // Updating in place keeps the scroll position and the focus when a tick or a download
        // changes a row. m_drawnQuery may stay as it is: it matters only for an empty list, and
        // that comes about through the rebuild below.
        for (qsizetype i = 0; i < facts.size(); ++i)
            m_rows[i]->present(facts[i]);
        return;
    }
    m_drawnOnce = true;
    m_drawn = facts;
    m_drawnQuery = query;
    // A row may be the sender of the change that redraws it: the old widgets go later.
    clear(m_cardLayout);
    // The widgets are still alive but on their way out, so every pointer to them is dropped here,
    // the scroll area and the message included.
    m_rows.clear();
    m_dividers.clear();
    m_scroll = nullptr;
    m_noMatch = nullptr;
    const auto &s = style::surface();
    if (facts.isEmpty()) {
        m_noMatch = new TokenLabel(LanguageCopy::noMatch(m_find->text()),
                                   style::TypeStyle::Secondary, s.textQuiet);
        m_noMatch->setWordWrap(true);
        auto *padded = new QVBoxLayout;
        padded->setContentsMargins(16, 16, 16, 16);
        padded->addWidget(m_noMatch);
        m_cardLayout->addLayout(padded);
        return;
    }
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callbacks hold this guarded pointer and a copy of the language, not the view or `facts`,
    // which is local to this call. A row waiting to be deleted can still finish its callback.
    QPointer<LanguagesModel> model = m_languages;
    for (qsizetype i = 0; i < facts.size(); ++i) {
        const SpokenLanguage language = facts[i].language;
        auto *row = new LanguageRowView(
            facts[i],
            [model, language](bool on) {
                if (model)
                    model->setChosen(language, on);
            },
            [model, language] {
                if (model)
                    model->download(language);
            });
        column->addWidget(row);
        m_rows.append(row);
        // No divider follows the last row: four rows get three.
        if (i + 1 < facts.size()) {
            auto *divider = new QWidget;
            auto *inset = new QHBoxLayout(divider);
            inset->setContentsMargins(int(std::round(LanguageRowView::contentInset())), 0, 0, 0);
            inset->addWidget(new Hairline(Qt::Horizontal, nullptr, s.hairline));
            column->addWidget(divider);
            m_dividers.append(divider);
        }
    }
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    // The scroll area fills its widget by default; the card shows through instead.
    content->setAutoFillBackground(false);
    // The rows' ticks take the focus, and the area scrolls to the one that has it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // As tall as the rows, up to the card's limit; then it scrolls.
    content->adjustSize();
    m_scroll->setFixedHeight(std::min(rowsHeight, content->sizeHint().height()));
    m_cardLayout->addWidget(m_scroll);
}

// The page ---------------------------------------------------------------------------------------

LanguagesSettingsPage::LanguagesSettingsPage(LanguagesModel &languages, SpokenLanguage system,
                                             QWidget *parent)
    : SettingsPageView(SettingsPage::language, parent)
    , m_view(new LanguagesSettingsView(languages, std::move(system)))
{
    // The card's padding of 16 on each side is added to the list's 600, so the list can still
    // reach its full width: 632 in all.
    setMaximumWidth(listWidth + 2 * 16);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    auto *card = new Ground(Ground::Kind::Card, 12);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->addWidget(m_view);
    page->addWidget(card);
    // Must stay the last item, because the constructor below inserts its card just before it.
    page->addStretch(1);
}

// Delegates to the shorter constructor for the languages card, then adds the formatting card under
// it.
LanguagesSettingsPage::LanguagesSettingsPage(LanguagesModel &languages, SpokenLanguage system,
                                             ReadinessStore &readiness, QWidget *parent)
    : LanguagesSettingsPage(languages, std::move(system), parent)
{
    const auto &s = style::surface();
    auto *formatting = new Ground(Ground::Kind::Card, 12);
    auto *column = new QVBoxLayout(formatting);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeSectionHeading(u"Formatting"_s));
    m_lists = new QCheckBox(u"Write spoken lists as lists"_s);
    KitStyle::makeSwitch(*m_lists);
    m_lists->setAccessibleName(m_lists->text());
    // Set before the signal is connected, so showing the stored value does not save it again.
    m_lists->setChecked(readiness.progress().formatsStructure);
    // Guarded because the switch may be toggled after the store is gone; the change is then
    // dropped.
    QPointer<ReadinessStore> store(&readiness);
    connect(m_lists, &QCheckBox::toggled, this, [store](bool on) {
        if (!store)
            return;
        // The value goes into the progress before save is called, so that the save takes it along.
        store->progress().formatsStructure = on;
        store->save();
    });
    column->addWidget(m_lists);
    column->addLayout(measured(
        new TokenLabel(u"Say \"first\u2026 second\u2026 third\u2026\" and Quillora writes the "
                       u"items as a list. Not in notes, which keep your words as you said "
                       u"them."_s,
                       style::TypeStyle::Secondary, s.textQuiet)));
    // Above the stretch that ends the page.
    auto *page = static_cast<QVBoxLayout *>(layout());
    // The page holds the card and the stretch at this point, so count() - 1 is 1 and the new card
    // lands between them.
    page->insertWidget(page->count() - 1, formatting);
}

} // namespace Quillora

#include "moc_LanguagesSettingsPage.cpp"
