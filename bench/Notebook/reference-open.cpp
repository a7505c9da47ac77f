// The reference scripts/measure-note-open.sh sets a note's opening beside: a window with the
// notes of a folder listed on the left, in rows as tall as the notebook's, and a stock QTextEdit
// beside them; a click on a note reads its file and shows its bytes with setPlainText.
//
//   reference_NoteOpen FOLDER    (the notes' names sorted, one row each)

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: reference_NoteOpen FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QWidget window;
    window.setWindowTitle(u"Reference"_s);
    auto *list = new QListWidget;
    list->setFixedWidth(232);
    auto *edit = new QTextEdit;
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list);
    layout->addWidget(edit, 1);
    for (const QString &name : folder.entryList({ u"*.md"_s }, QDir::Files, QDir::Name)) {
        auto *row = new QListWidgetItem(name, list);
        row->setSizeHint(QSize(0, 56));
    }
    QObject::connect(list, &QListWidget::itemClicked, edit, [&](QListWidgetItem *row) {
        QFile file(folder.filePath(row->text()));
        if (file.open(QIODevice::ReadOnly))
            edit->setPlainText(QString::fromUtf8(file.readAll()));
    });
    window.resize(1240, 760);
    window.show();
    return QApplication::exec();
}
