#include "Fatal_Exit.h"
#include "Gui_Msg_Form.h"
#include "Main_Form_Texts.h"
#include "Output_Form_Texts.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <stdexcept>

namespace {

struct exit_called {
    int code;
};

TEST(FatalExit, ShowsTheErrorThenEndsWithANonzeroCode)
{
    for (const char* text : {main_texts::kMissingStandardFormats, output_texts::kNoValidFormat}) {
        MsgScript msgs;
        int code = 0;
        SetFatalExitHandler([&](int c) {
            code = c;
            throw exit_called{c};
        });
        EXPECT_THROW(Fatal_Exit(text), exit_called);
        SetFatalExitHandler(nullptr);
        EXPECT_NE(code, 0);
        ASSERT_EQ(msgs.asked.size(), 1u);
        EXPECT_EQ(msgs.asked[0].caption, "Error");
        EXPECT_EQ(msgs.asked[0].text, text);
        EXPECT_EQ(msgs.asked[0].icon, icon_error);
    }
}

// The real end of a process: this test binary run again with only the
// helper case below, which calls Fatal_Exit with its message answered.
TEST(FatalExit, TheProcessEndsWithTheCode)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--gtest_filter=FatalExitChild.*", "--gtest_also_run_disabled_tests"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    const std::string out = child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitCode(), kFatalExitCode) << out;
    // It ended inside the case, not through a failure reported by the run.
    EXPECT_NE(out.find("[ RUN      ] FatalExitChild.DISABLED_EndsTheProcess"), std::string::npos) << out;
    EXPECT_EQ(out.find("[       OK ]"), std::string::npos) << out;
    EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
}

TEST(FatalExitChild, DISABLED_EndsTheProcess)
{
    MsgScript msgs;
    Fatal_Exit(main_texts::kMissingStandardFormats);
}

} // namespace
