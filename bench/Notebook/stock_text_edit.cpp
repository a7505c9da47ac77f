// A stock QTextEdit alone in a window, for the measuring scripts to type into on the same desktop
// as the application: the reference a key in the application is set against. It shows the text of
// the file it is given (a page of plain words without one), with the caret at the end and the
// keyboard in the editor.
//
//   quillora-stock-text-edit [file]

#include <QtCore/QFile>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString text;
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
    }
    if (text.isEmpty()) {
        for (int line = 0; line < 20; ++line)
            text += QStringLiteral("meeting budget plan garden review draft call travel idea\n");
    }
    QTextEdit edit;
    edit.setWindowTitle(QStringLiteral("Stock QTextEdit"));
    edit.setPlainText(text);
    edit.moveCursor(QTextCursor::End);
    edit.resize(600, 400);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    return QApplication::exec();
}
