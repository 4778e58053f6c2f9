// Entry point of the GUI test binaries: one QApplication, offscreen.
//
// --comma-locale runs the binary under de_DE.UTF-8, whose decimal separator
// is a comma; ZORAVI_COMMA_LOCALE tells the tests that this is that run.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--comma-locale") == 0) {
            setenv("LC_ALL", "de_DE.UTF-8", 1);
            setenv("ZORAVI_COMMA_LOCALE", "1", 1);
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The application object takes the locale from the environment, as the
    // program's does.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
