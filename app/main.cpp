#include "AppContext.h"
#include "TrayMenu.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillora"));
    QApplication::setOrganizationDomain(QStringLiteral("brackwater.dev"));
    QApplication::setQuitOnLastWindowClosed(false);

    Quillora::AppContext context(Quillora::AppContext::systemOptions());
    Quillora::TrayMenu tray;

    // "--quit-after-start" lets scripts check that the application starts and stops cleanly.
    if (app.arguments().contains(QStringLiteral("--quit-after-start")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);

    return app.exec();
}
