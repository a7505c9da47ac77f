// Stock widgets standing in for the main window, for scripts/measure-room-change.sh to change
// rooms in on the same desktop as the application: a list of six rooms along the left and a
// QStackedWidget of six pages, each a title over a list of rows, switched by Ctrl+1 … Ctrl+6. The
// reference a change of room in the application is set against.
//
//   quillora-stock-rooms [width height]

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList rooms { QStringLiteral("Home"),     QStringLiteral("Notes"),
                              QStringLiteral("History"),  QStringLiteral("Dictionary"),
                              QStringLiteral("Snippets"), QStringLiteral("Style") };
    QWidget window;
    window.setWindowTitle(QStringLiteral("Stock rooms"));
    auto *row = new QHBoxLayout(&window);
    auto *rail = new QListWidget;
    rail->addItems(rooms);
    rail->setFixedWidth(256);
    row->addWidget(rail);
    auto *pages = new QStackedWidget;
    row->addWidget(pages, 1);
    for (int room = 0; room < rooms.size(); ++room) {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *title = new QLabel(rooms[room]);
        QFont font = title->font();
        font.setPointSize(font.pointSize() * 2);
        title->setFont(font);
        column->addWidget(title);
        auto *list = new QListWidget;
        for (int line = 0; line < 30; ++line)
            list->addItem(
                QStringLiteral("%1, row %2: a few words on the row").arg(rooms[room]).arg(line));
        column->addWidget(list, 1);
        pages->addWidget(page);
        auto *key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(room + 1)), &window);
        QObject::connect(key, &QShortcut::activated, &window, [=] {
            pages->setCurrentIndex(room);
            rail->setCurrentRow(room);
        });
    }
    rail->setCurrentRow(0);
    if (argc > 2)
        window.resize(QString::fromLocal8Bit(argv[1]).toInt(),
                      QString::fromLocal8Bit(argv[2]).toInt());
    else
        window.resize(1240, 760);
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
