// The built program itself, started as the desktop starts it: a logout,
// Ctrl+C or a closed terminal ends it as Exit does, and its parent then
// learns that the signal ended it.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <string>

namespace {

class ProgramSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ProgramSignalTest, EndsByTheSignalItGot)
{
#ifndef ZORAVI_PROGRAM
    GTEST_SKIP() << "the program is not built";
#else
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    program.setProgram(ZORAVI_PROGRAM);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    // Its start, run from the event loop, makes the destination folder: the
    // loop runs, and so does the signals' road into it.
    const QString made = home.path() + "/Zoravi";
    const bool running = QTest::qWaitFor([&] { return QDir(made).exists() || program.state() != QProcess::Running; },
                                         30000);
    ASSERT_TRUE(running && program.state() == QProcess::Running) << program.readAll().toStdString();

    ::kill(static_cast<pid_t>(program.processId()), GetParam());
    ASSERT_TRUE(program.waitForFinished(30000));
    const std::string said = program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << said;
    EXPECT_EQ(program.exitCode(), GetParam()) << said;
    // It tidied up first: the settings were written as Exit writes them.
    EXPECT_TRUE(QFile::exists(home.path() + "/.config/Zoravi/config.xml")) << said;
#endif
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });

} // namespace
