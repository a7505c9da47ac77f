// The main() of every test executable: a Qt application object for the event loop (widgets run
// on the offscreen platform), a private data folder, then GoogleTest.

#include "Base/DataFolder.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dataFolder;
    Quillora::setDataFolderOverride(dataFolder.path());
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
