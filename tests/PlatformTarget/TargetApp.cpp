// Commands, one per line on standard input, each answered by one line on standard output:
//   focus <field>          give <field> the keyboard focus          -> "ok"
//   set <field> <caret> <text...>  replace the text, put the caret ("\n" a line break in the
//                          reshaping and lagging fields)       -> "ok"
//   text <field>           the field's text, JSON-quoted              -> "\"...\""
//   caret <field>          the caret position                         -> "<n>"
//   select <field> <start> <length>  select part of the text           -> "ok"
//   keys                   the keys pressed in the window so far, by name, space-separated
//                                                                     -> "Esc A ..."
//   clipboard              the clipboard's plain text, JSON-quoted    -> "\"...\""
//   clipboard-formats      every format of the clipboard              -> {"<format>": "<base64>"}
//   copy <text...>         copy <text> as plain text, as HTML and as bytes of a format of our
//                          own (with a NUL in them)                   -> "ok"
//   asked                  with --claims-focus: how often assistive technology asked the window
//                          for its children                           -> "<n>"
//   active                 whether the window has the keyboard focus   -> "1" or "0"
//   held-pastes            with --slow-paste: the pastes pressed and not yet made -> "<n>"
//   paste-now              with --slow-paste: makes the pastes held, each reading the clipboard
//                          only now, into the field that had the focus -> "<n>" (how many)
// Fields: line, multi, password, stubborn (a line that keeps only what was typed or pasted into
// it, as editors that redraw from a model of their own do: text set through the accessibility
// interface is put back at once), reshaping (a multi-line field that changes what arrives, as
// code and prose editors do: a line break takes the indentation of the line it ends, and straight
// quotes are curled; the caret ends after the changed words), lagging (the same, but its caret
// stays in front of what arrives, as a field that never says where its caret went).
// Started with --claims-focus, the window says it is active and its line that it has the focus
// whether they do or not, as a toolkit that never clears those states does.
// Started with --quiet, the application announces nothing to assistive technology (no focus
// events): its states are known only when asked, as with a toolkit slow to send its events.
// Started with --slow-paste, a paste pressed in a field waits until the test says paste-now before
// it asks for the clipboard, as a busy application answers its keys late.

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// Notes every key press that reaches the application, whichever of its widgets has the focus.
class KeyLog final : public QObject {
public:
    QStringList pressed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A press reaches the toolkit's window first and is then passed on to the focused widget;
        // the window's copy is the one counted.
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            pressed.append(QKeySequence(key->key()).toString());
        }
        return false;
    }
};

// With --slow-paste: keeps each paste pressed, with the field it was meant for, until told to
// make it.
class HeldPastes final : public QObject {
public:
    int count() const { return int(m_fields.size()); }
    int pasteNow()
    {
        const int made = count();
        for (const QPointer<QWidget> &field : std::exchange(m_fields, {})) {
            if (field)
                QMetaObject::invokeMethod(field, "paste");
        }
        return made;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWindowType())
            return false;
        if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return false;
        m_fields.append(QApplication::focusWidget());
        return true;
    }

private:
    QList<QPointer<QWidget>> m_fields;
};

class StubbornLine final : public QLineEdit {
public:
    StubbornLine()
    {
        connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (m_typing || m_setting)
                m_model = text;
            else if (text != m_model)
                setText(m_model);
        });
    }
    // The test's own setting of the text counts as the model's.
    void setModelText(const QString &text)
    {
        m_setting = true;
        setText(text);
        m_setting = false;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        m_typing = true;
        QLineEdit::keyPressEvent(event);
        m_typing = false;
    }

private:
    QString m_model;
    bool m_typing = false;
    bool m_setting = false;
};

class ReshapingEdit final : public QPlainTextEdit {
public:
    explicit ReshapingEdit(bool caretStays)
        : m_caretStays(caretStays)
    {
        connect(this, &QPlainTextEdit::textChanged, this, [this] { reshape(); });
    }
    void setOwnText(const QString &text)
    {
        m_busy = true;
        setPlainText(text);
        m_busy = false;
        m_before = text;
    }

private:
    void reshape()
    {
        if (m_busy)
            return;
        const QString now = toPlainText();
        // What arrived: the part between what is the same before and after.
        qsizetype prefix = 0;
        while (prefix < m_before.size() && prefix < now.size() && m_before[prefix] == now[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < m_before.size() - prefix && suffix < now.size() - prefix
               && m_before[m_before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
            ++suffix;
        const QString arrived = now.mid(prefix, now.size() - prefix - suffix);
        const qsizetype lineStart = prefix == 0 ? 0 : now.lastIndexOf(u'\n', prefix - 1) + 1;
        QString indentation;
        for (qsizetype i = lineStart; i < now.size() && (now[i] == u' ' || now[i] == u'\t'); ++i)
            indentation += now[i];
        QString shaped;
        for (qsizetype i = 0; i < arrived.size(); ++i) {
            const QChar c = arrived[i];
            const qsizetype at = prefix + i;
            const bool opens = at == 0 || now[at - 1].isSpace();
            if (c == u'\n') {
                shaped += u'\n';
                shaped += indentation;
            } else if (c == u'\'') {
                shaped += opens ? QChar(0x2018) : QChar(0x2019);
            } else if (c == u'"') {
                shaped += opens ? QChar(0x201C) : QChar(0x201D);
            } else {
                shaped += c;
            }
        }
        if (shaped != arrived) {
            m_busy = true;
            QTextCursor change(document());
            change.setPosition(int(prefix));
            change.setPosition(int(prefix + arrived.size()), QTextCursor::KeepAnchor);
            change.insertText(shaped);
            QTextCursor caret = textCursor();
            caret.setPosition(int(m_caretStays ? prefix : prefix + shaped.size()));
            setTextCursor(caret);
            m_busy = false;
        } else if (m_caretStays && !arrived.isEmpty()) {
            QTextCursor caret = textCursor();
            caret.setPosition(int(prefix));
            setTextCursor(caret);
        }
        m_before = toPlainText();
    }

    const bool m_caretStays;
    QString m_before;
    bool m_busy = false;
};

int windowChildQuestions = 0;
bool claimsFocus = false;

// The window's accessible with --claims-focus: it says it is active, and counts the questions for
// its children (a walk through the window asks them).
class CountingWindow final : public QAccessibleWidget {
public:
    explicit CountingWindow(QWidget *window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }
    int childCount() const override
    {
        ++windowChildQuestions;
        return QAccessibleWidget::childCount();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.active = true;
        return state;
    }
};

// The line's accessible with --claims-focus: a text field that always says it has the focus.
class ClaimingLine final : public QAccessibleWidget {
public:
    explicit ClaimingLine(QWidget *line)
        : QAccessibleWidget(line, QAccessible::EditableText)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        state.focused = true;
        return state;
    }
};

QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    auto *widget = claimsFocus ? qobject_cast<QWidget *>(object) : nullptr;
    if (!widget)
        return nullptr;
    if (widget->objectName() == u"target-window"_s)
        return new CountingWindow(widget);
    if (widget->objectName() == u"claiming-line"_s)
        return new ClaimingLine(widget);
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    claimsFocus = app.arguments().contains(u"--claims-focus"_s);
    QAccessible::installFactory(accessibleFor);
    if (app.arguments().contains(u"--quiet"_s))
        QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
    KeyLog keyLog;
    app.installEventFilter(&keyLog);
    HeldPastes heldPastes;
    if (app.arguments().contains(u"--slow-paste"_s))
        app.installEventFilter(&heldPastes);
    QWidget window;
    window.setObjectName(u"target-window"_s);
    window.setWindowTitle(u"Quillora test target"_s);
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit;
    line->setAccessibleName(u"line"_s);
    if (claimsFocus)
        line->setObjectName(u"claiming-line"_s);
    auto *multi = new QPlainTextEdit;
    multi->setAccessibleName(u"multi"_s);
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(u"password"_s);
    layout->addWidget(line);
    layout->addWidget(multi);
    auto *stubborn = new StubbornLine;
    stubborn->setAccessibleName(u"stubborn"_s);
    auto *reshaping = new ReshapingEdit(false);
    reshaping->setAccessibleName(u"reshaping"_s);
    auto *lagging = new ReshapingEdit(true);
    lagging->setAccessibleName(u"lagging"_s);
    layout->addWidget(password);
    layout->addWidget(stubborn);
    layout->addWidget(reshaping);
    layout->addWidget(lagging);
    window.resize(400, 300);
    window.show();
    window.activateWindow();

    auto field = [&](const QString &name) -> QWidget * {
        if (name == u"line"_s)
            return line;
        if (name == u"multi"_s)
            return multi;
        if (name == u"password"_s)
            return password;
        if (name == u"stubborn"_s)
            return stubborn;
        if (name == u"reshaping"_s)
            return reshaping;
        if (name == u"lagging"_s)
            return lagging;
        return nullptr;
    };
    auto reply = [](const QString &text) { std::cout << text.toStdString() << std::endl; };

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string raw;
        if (!std::getline(std::cin, raw)) {
            app.quit();
            return;
        }
        const QString command = QString::fromStdString(raw);
        const QStringList parts = command.split(u' ');
        QWidget *target = parts.size() > 1 ? field(parts[1]) : nullptr;
        auto *edit = qobject_cast<QLineEdit *>(target);
        auto *plain = qobject_cast<QPlainTextEdit *>(target);
        if (parts[0] == u"focus"_s && target) {
            window.activateWindow();
            target->setFocus(Qt::OtherFocusReason);
            reply(u"ok"_s);
        } else if (parts[0] == u"set"_s && target && parts.size() > 2) {
            const int caret = parts[2].toInt();
            QString text = parts.mid(3).join(u' ');
            // A line break in the reshaping field's text is written as "\n".
            if (target == reshaping || target == lagging)
                text.replace(u"\\n"_s, u"\n"_s);
            if (target == stubborn) {
                stubborn->setModelText(text);
                stubborn->setCursorPosition(caret);
            } else if (auto *own = dynamic_cast<ReshapingEdit *>(target)) {
                own->setOwnText(text);
                QTextCursor cursor = own->textCursor();
                cursor.setPosition(caret);
                own->setTextCursor(cursor);
            } else if (edit) {
                edit->setText(text);
                edit->setCursorPosition(caret);
            } else if (plain) {
                plain->setPlainText(text);
                QTextCursor cursor = plain->textCursor();
                cursor.setPosition(caret);
                plain->setTextCursor(cursor);
            }
            reply(u"ok"_s);
        } else if (parts[0] == u"text"_s && target) {
            reply(quoted(edit ? edit->text() : plain->toPlainText()));
        } else if (parts[0] == u"caret"_s && target) {
            reply(QString::number(edit ? edit->cursorPosition() : plain->textCursor().position()));
        } else if (parts[0] == u"select"_s && target && parts.size() == 4) {
            const int start = parts[2].toInt();
            const int length = parts[3].toInt();
            if (edit) {
                edit->setSelection(start, length);
            } else if (plain) {
                QTextCursor cursor = plain->textCursor();
                cursor.setPosition(start);
                cursor.setPosition(start + length, QTextCursor::KeepAnchor);
                plain->setTextCursor(cursor);
            }
            reply(u"ok"_s);
        } else if (parts[0] == u"asked"_s) {
            reply(QString::number(windowChildQuestions));
        } else if (parts[0] == u"active"_s) {
            reply(window.isActiveWindow() ? u"1"_s : u"0"_s);
        } else if (parts[0] == u"held-pastes"_s) {
            reply(QString::number(heldPastes.count()));
        } else if (parts[0] == u"paste-now"_s) {
            reply(QString::number(heldPastes.pasteNow()));
        } else if (parts[0] == u"keys"_s) {
            reply(keyLog.pressed.join(u' '));
        } else if (parts[0] == u"clipboard"_s) {
            reply(quoted(QGuiApplication::clipboard()->text()));
        } else if (parts[0] == u"clipboard-formats"_s) {
            QJsonObject formats;
            if (const QMimeData *data = QGuiApplication::clipboard()->mimeData()) {
                for (const QString &format : data->formats())
                    formats.insert(format, QString::fromLatin1(data->data(format).toBase64()));
            }
            reply(QString::fromUtf8(QJsonDocument(formats).toJson(QJsonDocument::Compact)));
        } else if (parts[0] == u"copy"_s) {
            const QString text = parts.mid(1).join(u' ');
            auto *data = new QMimeData;
            data->setText(text);
            data->setHtml(u"<b>"_s + text.toHtmlEscaped() + u"</b>"_s);
            data->setData(u"application/x-quillora-test"_s, QByteArray("raw\0bytes", 9));
            QGuiApplication::clipboard()->setMimeData(data);
            reply(u"ok"_s);
        } else {
            reply(u"?"_s);
        }
    });
    return app.exec();
}
