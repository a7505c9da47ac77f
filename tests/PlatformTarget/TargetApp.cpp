// Commands, one per line on standard input, each answered by one line on standard output:
//   focus <field>          give <field> the keyboard focus          -> "ok"
//   set <field> <caret> <text...>  replace the text, put the caret   -> "ok"
//   text <field>           the field's text, JSON-quoted              -> "\"...\""
//   caret <field>          the caret position                         -> "<n>"
//   clipboard              the clipboard's plain text, JSON-quoted    -> "\"...\""
//   clipboard-formats      every format of the clipboard              -> {"<format>": "<base64>"}
//   copy <text...>         copy <text> as plain text, as HTML and as bytes of a format of our
//                          own (with a NUL in them)                   -> "ok"
// Fields: line, multi, password.

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QMimeData>
#include <QtCore/QSocketNotifier>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(u"Quillora test target"_s);
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit;
    line->setAccessibleName(u"line"_s);
    auto *multi = new QPlainTextEdit;
    multi->setAccessibleName(u"multi"_s);
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(u"password"_s);
    layout->addWidget(line);
    layout->addWidget(multi);
    layout->addWidget(password);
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
            const QString text = parts.mid(3).join(u' ');
            if (edit) {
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
