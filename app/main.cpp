#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillora"));
    QApplication::setOrganizationDomain(QStringLiteral("brackwater.dev"));
    QApplication::setQuitOnLastWindowClosed(false);

    QMenu menu;
    QObject::connect(menu.addAction(QStringLiteral("Quit Quillora")), &QAction::triggered, &app,
                     &QCoreApplication::quit);

    QSystemTrayIcon tray;
    tray.setToolTip(QStringLiteral("Quillora"));
    tray.setContextMenu(&menu);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();

    // "--quit-after-start" lets scripts check that the application starts and stops cleanly.
    if (app.arguments().contains(QStringLiteral("--quit-after-start")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);

    return app.exec();
}
