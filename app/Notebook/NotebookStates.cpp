/*
 * Builds the widgets that fill the index or page while there is no content to show. Each view
 * takes its state through a setter: capture readiness, key glyph and page metrics for the
 * first-open view, the query for the empty search, the folder state for the trouble view. The
 * setter rewrites the labels, and the constructors of the first-open and trouble views call theirs
 * once so they start in a defined state. The first-open view positions its column by hand in
 * place(), which must run again after anything that alters its height or metrics. User actions
 * leave as signals, and no view here touches the notebook itself.
 */
#include "app/Notebook/NotebookStates.h"

#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

namespace {

// The label is made without a parent; adding it to a widget's layout gives it one, and with that
// an owner.
TokenLabel *wrapped(const QString &text, style::TypeStyle type, const style::Pair &ink)
{
    auto *label = new TokenLabel(text, type, ink);
    label->setWordWrap(true);
    return label;
}

TextButton *quietButton(const QString &text)
{
    auto *button = new TextButton(text, TextButton::quiet(style::TypeStyle::Secondary));
    button->setAccessibleName(text);
    return button;
}

} // namespace

FaultMark::FaultMark(QWidget *parent)
    : QWidget(parent)
{
    // The widget stays 2 wide in both looks, so switching between them never shifts the text
    // beside it; on paper the last half unit is simply left unpainted. Mouse events pass through
    // to whatever lies beneath.
    setFixedSize(2, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double FaultMark::markWidth()
{
    return Look::isPaper() ? 1.5 : 2.0;
}

QSize FaultMark::sizeHint() const
{
    return QSize(2, 16);
}

void FaultMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Antialiasing lets the 1.5 wide bar end in a half-covered pixel column instead of being
    // rounded to a whole one.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, markWidth(), 16), Look::color(style::surface().fault));
}

NotebookFirstOpenView::NotebookFirstOpenView(QWidget *parent)
    : QWidget(parent)
{
    const auto &s = style::surface();
    // Keys reach keyPressEvent only while the view has the focus. A click gives it, while Tab does
    // not stop here.
    setFocusPolicy(Qt::ClickFocus);
    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_headline = new TokenLabel(QString(), style::TypeStyle::Title, s.textPrimary);
    column->addWidget(m_headline);

    m_readyRow = new QWidget;
    m_holdRow = new QWidget;
    auto *hold = new QHBoxLayout(m_holdRow);
    hold->setContentsMargins(0, 0, 0, 0);
    hold->setSpacing(8);
    auto *holdWord = new TokenLabel(QString(), style::TypeStyle::Body, s.textBody);
    auto *andTalk = new TokenLabel(QString(), style::TypeStyle::Body, s.textBody);
    hold->addWidget(holdWord);
    hold->addWidget(andTalk);
    hold->addStretch(1);
    auto *readyColumn = new QVBoxLayout(m_readyRow);
    readyColumn->setContentsMargins(0, 0, 0, 0);
    readyColumn->setSpacing(16);
    m_explanation = wrapped(QString(), style::TypeStyle::Body, s.textBody);
    // In a column at the fallback width of 504 the text wraps at 360 and the stretch beside it
    // takes the rest.
    m_explanation->setMaximumWidth(360);
    // In a row beside a stretch, so the column's height is asked at the narrower width the text
    // really wraps to (a column alone would ask at its own width and cut the last line).
    auto *explanationRow = new QHBoxLayout;
    explanationRow->setContentsMargins(0, 0, 0, 0);
    explanationRow->addWidget(m_explanation, 1);
    explanationRow->addStretch(0);
    readyColumn->addLayout(explanationRow);
    m_setUp = new TextButton(QString(), TextButton::secondary());
    readyColumn->addWidget(m_setUp, 0, Qt::AlignLeft);
    column->addWidget(m_holdRow);
    column->addWidget(m_readyRow);
    auto *formatHint = new TokenLabel(QString(), style::TypeStyle::Caption, s.textQuiet);
    column->addWidget(formatHint);
    // Runs once now and again at each language change. It ends in setCaptureReady because the
    // headline depends on the readiness as well as the language, and because new texts can wrap to
    // another height, which place() must measure again.
    const auto retranslate = [this, holdWord, andTalk, formatHint] {
        holdWord->setText(Strings::get(Strings::Key::notesHold));
        andTalk->setText(Strings::get(Strings::Key::notesAndTalk));
        m_explanation->setText(Strings::get(Strings::Key::notesTypeHere));
        m_setUp->setText(Strings::get(Strings::Key::notesSetUp));
        m_setUp->setAccessibleName(m_setUp->text());
        formatHint->setText(Strings::get(Strings::Key::notesSelectToFormat));
        setCaptureReady(m_ready);
    };
    retranslate();
    Look::onLanguageChange(this, retranslate);
    connect(m_setUp, &QAbstractButton::clicked, this, &NotebookFirstOpenView::setUpRequested);
    setCaptureReady(false);
    // Creates the first chip, so the hold row has its three parts before a real glyph is known.
    setHoldGlyph(QString());
}

QLabel *NotebookFirstOpenView::headline() const
{
    return m_headline;
}

QLabel *NotebookFirstOpenView::explanation() const
{
    return m_explanation;
}

// Switches between the two forms of the view and places the column again, since the two rows
// differ in height.
void NotebookFirstOpenView::setCaptureReady(bool ready)
{
    m_ready = ready;
    m_headline->setText(
        Strings::get(ready ? Strings::Key::notesNothingWritten : Strings::Key::notesNotSetUp));
    m_column->setAccessibleName(m_headline->text());
    // The rows exclude each other: ready shows the key to hold, not ready shows m_readyRow with
    // the explanation and the set-up button. A hidden row takes no room in the column.
    m_holdRow->setVisible(ready);
    m_readyRow->setVisible(!ready);
    place();
}

// The chip is replaced rather than changed, so a pointer taken from keyChip() is dangling after
// the next call.
void NotebookFirstOpenView::setHoldGlyph(const QString &glyph)
{
    // The cast relies on the constructor having given m_holdRow a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(m_holdRow->layout());
    if (m_chip) {
        row->removeWidget(m_chip);
        delete m_chip;
    }
    m_chip = new KeyChip(glyph, false, false);
    // Between "Hold" and "and talk".
    row->insertWidget(1, m_chip);
    place();
}

void NotebookFirstOpenView::setMetrics(const PageMetrics &metrics)
{
    m_metrics = metrics;
    place();
}

void NotebookFirstOpenView::keyPressEvent(QKeyEvent *event)
{
    // Shortcuts and bare modifiers keep their meaning; only text starts a note.
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = event->text();
    // Shift is not among the chords, so capitals start a note too. Return and Escape carry control
    // characters, which are not printable, and go on to the base class, as do keys without text.
    if (!(event->modifiers() & chords) && !text.isEmpty() && text.at(0).isPrint()) {
        // The event is passed by reference and lives only as long as this handler, so a receiver
        // has to use it during the emit.
        Q_EMIT typed(*event);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NotebookFirstOpenView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void NotebookFirstOpenView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Gives the column its geometry from the page metrics. It is not in a layout of this view, so
// nothing else moves it when the texts, the rows or the metrics change.
void NotebookFirstOpenView::place()
{
    // A measure of 0 means no usable metrics yet; 504 stands in until setMetrics brings one.
    const int width = int(m_metrics.measure > 0 ? m_metrics.measure : 504);
    // Settles pending changes, such as a row just hidden, before the height is asked for.
    m_column->layout()->activate();
    // The wrapped text makes the height depend on the width, so it is asked for at the very width
    // the column is about to get.
    const int height = m_column->layout()->hasHeightForWidth()
        ? m_column->layout()->heightForWidth(width)
        : m_column->sizeHint().height();
    m_column->setGeometry(int(m_metrics.side), int(m_metrics.topInset), width, height);
}

NoteSearchEmptyView::NoteSearchEmptyView(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(12);
    m_message = new QLabel;
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::RichText);
    m_message->setFont(style::systemFont(12, QFont::Normal));
    column->addWidget(m_message);
    m_clear = quietButton(Strings::get(Strings::Key::clearSearch));
    column->addWidget(m_clear, 0, Qt::AlignLeft);
    connect(m_clear, &QAbstractButton::clicked, this, &NoteSearchEmptyView::clearRequested);
    // The colours are written into the message's markup, so a change of appearance has to build
    // the text again, just as a change of language does.
    Look::onChange(this, [this] { setQuery(m_query); });
    Look::onLanguageChange(this, [this] { setQuery(m_query); });
}

// Cuts the sentence at its placeholder and puts it together as three spans: quiet, primary, quiet.
// With a sentence of the form No note contains “%@”. the quotation marks move into the middle
// span, leaving "No note contains " before it and the full stop after it.
QString NoteSearchEmptyView::messageHtml(const QString &query)
{
    const auto &s = style::surface();
    const QString quiet = Look::color(s.textQuiet).name(QColor::HexArgb);
    const QString primary = Look::color(s.textPrimary).name(QColor::HexArgb);
    // Spaces of the query are kept as typed; the sentence around it is the interface language's,
    // its quotation marks included, and quiet.
    QString shown = query.toHtmlEscaped();
    // Done after the escaping, which would otherwise turn the ampersand of each entity into text.
    // Rich text would fold two typed spaces into one.
    shown.replace(u' ', QStringLiteral("&nbsp;"));
    // The query stands out together with the quotation marks the language puts around it.
    const QString sentence = Strings::get(Strings::Key::notesNoMatch);
    // Without a placeholder the index is -1, both parts stay empty and only the query is shown.
    const qsizetype at = sentence.indexOf(u"%@");
    QString before = sentence.left(std::max<qsizetype>(at, 0));
    QString after = at < 0 ? QString() : sentence.mid(at + 2);
    const auto quoting = [](QChar c) {
        return c.isSpace() || c.category() == QChar::Punctuation_InitialQuote
            || c.category() == QChar::Punctuation_FinalQuote || c == u'"' || c == u'\''
            || c == u'\u00AB' || c == u'\u00BB' || c == u'\u201E';
    };
    QString open;
    // Walks back from the query and takes the marks touching it, stopping at a space or any other
    // character, so spacing stays in the quiet part. The loop below does the same forwards.
    while (!before.isEmpty() && quoting(before.back()) && !before.back().isSpace()) {
        open.prepend(before.back());
        before.chop(1);
    }
    QString close;
    while (!after.isEmpty() && quoting(after.front()) && !after.front().isSpace()) {
        close.append(after.front());
        after.remove(0, 1);
    }
    // The five values go in with one call, so a query that itself contains %1 is shown as typed
    // and not filled in again.
    return QStringLiteral("<span style=\"color:%1\">%3</span>"
                          "<span style=\"color:%2\">%4</span>"
                          "<span style=\"color:%1\">%5</span>")
        .arg(quiet, primary, before.toHtmlEscaped(),
             open.toHtmlEscaped() + shown + close.toHtmlEscaped(), after.toHtmlEscaped());
}

void NoteSearchEmptyView::setQuery(const QString &query)
{
    m_query = query;
    m_message->setText(messageHtml(query));
    // Assistive technology gets the plain sentence, not the markup.
    m_message->setAccessibleName(Strings::format(Strings::Key::notesNoMatch, { query }));
}

NoteFolderTroubleView::NoteFolderTroubleView(QWidget *parent)
    : QWidget(parent)
{
    const auto &s = style::surface();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new FaultMark, 0, Qt::AlignVCenter);
    m_title = wrapped(QString(), style::TypeStyle::Secondary, s.textPrimary);
    m_title->setTokenFont(style::systemFont(12, QFont::Medium));
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);
    m_detail = wrapped(QString(), style::TypeStyle::Secondary, s.textQuiet);
    m_detail->setTokenFont(style::systemFont(12, QFont::Normal));
    column->addWidget(m_detail);
    m_fix = quietButton(QStringLiteral("Open Settings"));
    column->addWidget(m_fix, 0, Qt::AlignLeft);
    connect(m_fix, &QAbstractButton::clicked, this, &NoteFolderTroubleView::fixRequested);
    // Puts texts in the labels from the start; until the next call state() gives missing, not the
    // member's initial ready.
    setState(NotesFolderState::missing);
}

QLabel *NoteFolderTroubleView::title() const
{
    return m_title;
}

QLabel *NoteFolderTroubleView::detail() const
{
    return m_detail;
}

// The accessible name follows the title, so it has to be set after the title's new text.
void NoteFolderTroubleView::setState(NotesFolderState state)
{
    m_state = state;
    m_title->setText(NotesFolderStates::title(state));
    m_detail->setText(NotesFolderStates::detail(state));
    setAccessibleName(m_title->text());
}

} // namespace Quillora

#include "moc_NotebookStates.cpp"
