// A stock QLineEdit alone in a window, for scripts/measure-word-add.sh to type into on the same
// desktop as the application: the reference the dictionary's Return is set against. It holds a
// word with the caret at its end and the keyboard in the field.
//
//   quillora-stock-line-edit

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("Stock QLineEdit"));
    edit.setText(QStringLiteral("measured"));
    edit.resize(400, 40);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    return QApplication::exec();
}
