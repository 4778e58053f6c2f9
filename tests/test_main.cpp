// Test entry point: one QCoreApplication for the whole binary, so that Qt's
// process and file classes run as they do in the program.
//
// --comma-locale runs the binary under de_DE.UTF-8, whose decimal separator
// is a comma; ZORAVI_COMMA_LOCALE tells the tests that this is that run.
#include <gtest/gtest.h>

#include <QCoreApplication>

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
    // The application object takes the locale from the environment, as the
    // program's does.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
