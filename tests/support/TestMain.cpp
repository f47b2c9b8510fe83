#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// Every test program runs with a Qt application on the offscreen platform, so widget and painter
// tests need no display, and with a configuration folder of its own, so that no test reads or
// changes the preferences of the user who runs it.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (!config.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
