/*
 * Inspects a widget tree and its rendered image for faults a viewer or a screen reader would
 * notice, and returns them as readable lines; an empty list means that none were found. The checks
 * share one walk over the visible descendants and one way of naming a widget in a message. They
 * only read the widgets, so layouts must have settled and the image must show the same state
 * before they run. viewFaults joins the five general checks, while the check against the text
 * tables is called separately because it needs a locale and the view's own words.
 */
#include "ViewChecks.h"

#include "Interface/Strings.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace Quillora::Gallery {

namespace {

// Falls back to the class name if the widget has no object name, and adds a label's text so that
// one of many unnamed labels can be found.
QString describe(const QWidget *widget)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        name += QStringLiteral(" \"") + label->text() + u'"';
    return name;
}

// Collects descendants at any depth, without the root itself. Visibility is asked relative to the
// root, so this works even when the root is not on screen, and child windows are left out because
// they are not drawn inside it.
QList<QWidget *> shown(QWidget *root)
{
    QList<QWidget *> widgets;
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (child->isVisibleTo(root) && !child->isWindow())
            widgets.append(child);
    }
    return widgets;
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear and then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor &c)
{
    const auto channel
        = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A font set in points reports no pixel size, so points are converted at 96 to the inch: 18 points
// become 24 pixels. Bold text counts as large from 18.5 pixels, which lets 14 points pass at about
// 18.7.
bool isLarge(const QFont &font)
{
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 24 || (pixels >= 18.5 && font.weight() >= QFont::DemiBold);
}

} // namespace

// The order of the colours does not matter. The result runs from 1 for equal colours to 21 for
// black and white, which is 1.05 divided by 0.05.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList unnamedFocusableControls(QWidget *root)
{
    QStringList faults;
    for (QWidget *widget : shown(root)) {
        // A control that hands its focus to another (a spin box's editor) is named there.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || !widget->isEnabled())
            continue;
        // A widget without an accessible interface ends up with an empty name and is reported like
        // one whose name is blank.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty())
            faults.append(describe(widget) + QStringLiteral(": focusable without a name"));
    }
    return faults;
}

// The pattern wants a space, a bracket or the start before the marks and a space, punctuation or
// the end after them. So "say *now*" is caught and "file_name_x" is not, while a single backtick
// is enough anywhere.
QStringList markdownInNames(QWidget *root)
{
    // Emphasis, strong or code as Markdown writes it around words.
    static const QRegularExpression marks(QStringLiteral(
        R"((^|[\s(])(\*{1,2}|_{1,2})[^\s*_][^*_]*(\*{1,2}|_{1,2})([\s.,;:!?)]|$)|`)"));
    QStringList faults;
    for (QWidget *widget : shown(root)) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (marks.match(name).hasMatch())
            faults.append(describe(widget) + QStringLiteral(": Markdown in its name \"") + name
                          + u'"');
        // A painted list's rows are read by their accessible text, else their display text.
        const auto *list = qobject_cast<QAbstractItemView *>(widget);
        const QAbstractItemModel *model = list ? list->model() : nullptr;
        // The model is tested in the loop's condition, so widgets that are no item view, or have
        // no model, skip the rows. Only the first column of the top level is read.
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            QString said = index.data(Qt::AccessibleTextRole).toString();
            if (said.isEmpty())
                said = index.data(Qt::DisplayRole).toString();
            if (marks.match(said).hasMatch())
                faults.append(describe(widget) + QStringLiteral(": Markdown in a row's name \"")
                              + said + u'"');
        }
    }
    return faults;
}

// Compares the space a label needs with the space it has. Labels set to rich text are skipped,
// because measuring their source would count the markup as well.
QStringList elidedLabels(QWidget *root)
{
    QStringList faults;
    for (QWidget *widget : shown(root)) {
        auto *label = qobject_cast<QLabel *>(widget);
        if (!label || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        const QRect box = label->contentsRect();
        // A single line may be up to 2 pixels taller than its box: a height of 17 passes in a box
        // of 15 but not in one of 14.
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            // Asks how high the text would be at the label's present width. A label that needs 48
            // pixels and has 32 loses its last lines.
            if (label->heightForWidth(label->width()) > label->height())
                faults.append(describe(label) + QStringLiteral(": wrapped text cut off"));
        } else if (metrics.horizontalAdvance(label->text()) > box.width()
                   || metrics.height() > box.height() + 2) {
            faults.append(describe(label) + QStringLiteral(": text does not fit"));
        }
    }
    return faults;
}

// Judges contrast by the pixels that were really drawn and not by the palette, so whatever lies
// behind a label counts too. Disabled and blank labels are skipped.
QStringList lowContrastLabels(QWidget *root, const QImage &render)
{
    QStringList faults;
    // The image may have more pixels than the widget has units: a root 800 wide rendered at 1600
    // gives 2. A root without width falls back to 1 to avoid dividing by zero.
    const double scale = root->width() > 0 ? double(render.width()) / root->width() : 1;
    for (QWidget *widget : shown(root)) {
        auto *label = qobject_cast<QLabel *>(widget);
        if (!label || label->text().trimmed().isEmpty() || !label->isEnabled())
            continue;
        // Only the part that is drawn: a label scrolled out of its viewport shows nothing.
        const QRect seen = label->visibleRegion().boundingRect();
        if (seen.isEmpty())
            continue;
        // A label cut by its viewport's edge to less than a line may show its ground only.
        if (seen.height() < label->fontMetrics().height())
            continue;
        // The visible part is in the label's own coordinates, so it is moved to the root's and
        // then scaled to image pixels. Clipping to the image keeps the reads below in range.
        const QRect box = seen.translated(label->mapTo(root, QPoint(0, 0)));
        const QRect pixels = QRect(int(box.x() * scale), int(box.y() * scale),
                                   int(box.width() * scale), int(box.height() * scale))
                                 .intersected(render.rect());
        if (pixels.isEmpty())
            continue;
        // The ground is the commonest colour under the label; the text is the pixel that
        // stands out from it most (the core of a stroke, free of anti-aliasing).
        std::map<QRgb, int> counts;
        // The alpha byte is forced to full, so pixels that differ only in alpha are counted as one
        // colour.
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ++counts[render.pixel(x, y) | 0xFF000000u];
        }
        // There is at least one entry, as an empty area was skipped above. Only a strictly higher
        // count replaces the ground, so on a tie the lower colour value stays.
        QRgb ground = counts.begin()->first;
        for (const auto &[rgb, count] : counts) {
            if (count > counts[ground])
                ground = rgb;
        }
        // Starts at 1, the contrast of a colour with itself. A label drawn in the colour of its
        // ground is therefore reported with 1.00.
        double best = 1;
        for (const auto &[rgb, count] : counts)
            best = std::max(best, contrastRatio(QColor(rgb), QColor(ground)));
        // These are WCAG's AA limits, which ask less of large text.
        const double needed = isLarge(label->font()) ? 3.0 : 4.5;
        if (best < needed) {
            faults.append(describe(label)
                          + QStringLiteral(": contrast %1 on %2, needs %3")
                                .arg(best, 0, 'f', 2)
                                .arg(QColor(ground).name())
                                .arg(needed));
        }
    }
    return faults;
}

// Compares each widget with its direct parent only. The direct children of a scroll area's
// viewport are exempt, but widgets further down are still checked against their own parents.
QStringList widgetsOutsideTheirParent(QWidget *root)
{
    QStringList faults;
    for (QWidget *widget : shown(root)) {
        QWidget *parent = widget->parentWidget();
        if (!parent)
            continue;
        // What a scroll area scrolls lies outside its viewport on purpose.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
            area && area->viewport() == parent)
            continue;
        // The geometry is in the parent's coordinates, so it can be held against the parent's
        // rectangle at 0,0. A child at x 90 and 20 wide sticks out of a parent 100 wide.
        if (!parent->rect().contains(widget->geometry())) {
            const QRect g = widget->geometry();
            faults.append(describe(widget)
                          + QStringLiteral(": at %1,%2 %3×%4 outside its parent's %5×%6")
                                .arg(g.x())
                                .arg(g.y())
                                .arg(g.width())
                                .arg(g.height())
                                .arg(parent->width())
                                .arg(parent->height()));
        }
    }
    return faults;
}

// Finds texts that come neither from the locale's catalogue nor from ownWords, such as a string
// that was never translated.
QStringList textsOutsideTheTables(QWidget *root, InterfaceLocale locale,
                                  const QStringList &ownWords)
{
    // Each text of the table as a pattern: its placeholders stand for any words.
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:\d\$)?[@d])"));
    QList<QRegularExpression> tables;
    const QHash<QString, QString> &catalogue = Strings::catalogue(locale);
    for (const QString &text : catalogue) {
        // Splits at the placeholders, escapes what lies between and joins the pieces with a
        // wildcard: "%1$@ of %2$d" then accepts "3 of 10". Without the escaping, a question mark
        // or bracket in a text would act as a pattern.
        QStringList pieces;
        for (const QString &piece : text.split(placeholder))
            pieces.append(QRegularExpression::escape(piece));
        // A heading may set its words in capitals.
        tables.append(QRegularExpression(
            QRegularExpression::anchoredPattern(pieces.join(QStringLiteral("(.+)"))),
            QRegularExpression::CaseInsensitiveOption));
    }
    // Empty texts pass, so an unset name or placeholder is no fault here. ownWords must match
    // exactly, including case, while the tables ignore case.
    const auto fromTheTables = [&](const QString &text) {
        return text.isEmpty() || ownWords.contains(text)
            || std::any_of(tables.begin(), tables.end(),
                           [&](const QRegularExpression &t) { return t.match(text).hasMatch(); });
    };
    QStringList faults;
    const auto check = [&](const QWidget *widget, const QString &what, const QString &text) {
        if (!fromTheTables(text))
            faults.append(describe(widget) + u' ' + what + QStringLiteral(" is in no table: \"")
                          + text + u'"');
    };
    for (QWidget *widget : shown(root)) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            check(widget, QStringLiteral("text"), label->text());
        // A button is checked twice, as its spoken name may be set apart from the text it shows.
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            check(widget, QStringLiteral("text"), button->text());
            check(widget, QStringLiteral("name"), button->accessibleName());
        }
        if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            check(widget, QStringLiteral("placeholder"), field->placeholderText());
            check(widget, QStringLiteral("name"), field->accessibleName());
        }
    }
    return faults;
}

// Only the contrast check reads the image; it must have been taken of this root, or its pixels
// would not line up with the labels.
QStringList viewFaults(QWidget *root, const QImage &render)
{
    return unnamedFocusableControls(root) + markdownInNames(root) + elidedLabels(root)
        + lowContrastLabels(root, render) + widgetsOutsideTheirParent(root);
}

} // namespace Quillora::Gallery
