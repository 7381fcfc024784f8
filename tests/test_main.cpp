// Qt
#include <QApplication>
#include <QStandardPaths>
// GoogleTest
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widgets need a platform; tests never need a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Tests must never read or write the user's real data and config folders.
    QStandardPaths::setTestModeEnabled(true);
    return RUN_ALL_TESTS();
}
