/*
 * Checks the folder helpers against a fake home. It covers the existence and creation of absolute
 * folders, the config and documents folders taken from HOME, XDG_CONFIG_HOME and user-dirs.dirs,
 * resolving a preferred folder with fall-backs, the nearest existing ancestor, the program folder,
 * and opening a folder. The Folders fixture points HOME and XDG_CONFIG_HOME into a temporary
 * folder and installs a DesktopRecorder, so opening a folder only records an action that the test
 * can inspect. InFolder switches the current directory around a test body, which shows that
 * relative paths are refused rather than resolved against it.
 */
#include "desktop_recorder.h"
#include "env_guard.h"
#include "os_utils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// HOME and XDG_CONFIG_HOME inside a temporary folder; the documents folder
// does not exist unless a case makes it.
class Folders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString() + "/";
        fs::create_directories(root_ + "home/.config");
    }
    std::string Home() const { return root_ + "home/"; }

    QTemporaryDir dir_;
    std::string root_;
    // dir_ is declared above these guards, so it is constructed first and its path is valid when
    // they are initialised.
    EnvGuard home_{"HOME", dir_.path().toStdString() + "/home"};
    EnvGuard config_{"XDG_CONFIG_HOME", dir_.path().toStdString() + "/home/.config"};
    DesktopRecorder desktop_;
};

// Runs `body` with the current folder inside the temporary folder, so that a
// relative path that were wrongly created would land there.
template <class F>
void InFolder(const std::string& folder, F body)
{
    const std::string cwd = fs::current_path().string();
    // An ASSERT here returns from InFolder only. A failed chdir skips the body, while failed
    // EXPECTs inside the body still let the second chdir run.
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    body();
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

// A relative name is false even though "home" exists under the current directory, and a regular
// file is not a folder.
TEST_F(Folders, ExistsOnlyForAbsoluteFolders)
{
    std::ofstream(root_ + "file") << "x";
    EXPECT_TRUE(Folder_Exists(root_));
    EXPECT_TRUE(Folder_Exists(root_ + "home"));
    EXPECT_FALSE(Folder_Exists(root_ + "file"));
    EXPECT_FALSE(Folder_Exists(root_ + "missing/"));
    EXPECT_FALSE(Folder_Exists(""));
    InFolder(root_, [] {
        EXPECT_FALSE(Folder_Exists("home"));
        EXPECT_FALSE(Folder_Exists("."));
    });
}

// Makes every missing level, including names with spaces, colons and non-ASCII characters. It
// succeeds on an existing folder and fails under a regular file, on empty input and on a relative
// path, which leaves nothing in the current directory.
TEST_F(Folders, ForceCreatesAbsoluteFoldersOnly)
{
    EXPECT_TRUE(Folder_Force(root_ + "a b/c: d/é/"));
    EXPECT_TRUE(fs::is_directory(root_ + "a b/c: d/é"));
    EXPECT_TRUE(Folder_Force(root_ + "a b")) << "an existing folder";
    std::ofstream(root_ + "file") << "x";
    EXPECT_FALSE(Folder_Force(root_ + "file/sub"));
    EXPECT_FALSE(Folder_Force(""));
    InFolder(root_, [this] {
        EXPECT_FALSE(Folder_Force("rel/sub"));
        EXPECT_FALSE(fs::exists(root_ + "rel"));
    });
}

// An unset, empty or relative XDG_CONFIG_HOME falls back to HOME/.config/. A usable one is
// returned with a trailing slash even though it was never created.
TEST_F(Folders, ApplicationDataFolder)
{
    EXPECT_EQ(Folder_AppData(), Home() + ".config/");
    config_.Set(root_ + "cfg");
    EXPECT_EQ(Folder_AppData(), root_ + "cfg/") << "need not exist yet";
    for (const auto& unusable : std::vector<std::optional<std::string>>{std::nullopt, std::string(), std::string("rel/cfg")}) {
        config_.Set(unusable);
        EXPECT_EQ(Folder_AppData(), Home() + ".config/");
    }
    EXPECT_EQ(GetFolder_Shell(CSIDL_APPDATA), Home() + ".config/");
}

// The documents folder is HOME itself until Documents exists. user-dirs.dirs can name another
// folder, with $HOME expanded. GetFolder_Shell gives "" for 0 and -1.
TEST_F(Folders, DocumentsFolderFallsBackToHome)
{
    EXPECT_EQ(Folder_Documents(), Home()) << "no documents folder yet";
    fs::create_directory(Home() + "Documents");
    EXPECT_EQ(Folder_Documents(), Home() + "Documents/");

    std::ofstream(Home() + ".config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n";
    fs::create_directory(Home() + "Papiere");
    EXPECT_EQ(GetFolder_Shell(CSIDL_PERSONAL), Home() + "Papiere/");
    EXPECT_EQ(GetFolder_Shell(0), "");
    EXPECT_EQ(GetFolder_Shell(-1), "");
}

// The preferred folder is trimmed and used if it exists. The fall-back is used only when the
// preferred folder is blank, and documents when both are blank. A missing absolute folder becomes
// its nearest existing ancestor unless create is set. A relative one gives documents without
// create and "" with it.
TEST_F(Folders, ResolveWithFallBacks)
{
    fs::create_directories(root_ + "out");
    fs::create_directory(Home() + "Documents");
    const std::string docs = Home() + "Documents/";
    const struct {
        std::string preferred, fallback;
        bool create;
        std::string result;
    } cases[] = {
        {"", "", false, docs},
        {" \t", "  ", true, docs},
        {root_ + "out", "", false, root_ + "out/"},
        {"  " + root_ + "out/  ", "", false, root_ + "out/"},
        {"", root_ + "out", false, root_ + "out/"},
        {root_ + "gone/deeper", "", false, root_},
        {root_ + "gone/deeper", root_ + "out", false, root_} /* the fall-back only stands in for blanks */,
        {"abc/def", "", false, docs},
        {"abc/def", "", true, ""},
        {"C:\\Videos", "", false, docs},
    };
    // Running inside root_ means that any wrongful relative creation would show up as root_/abc or
    // root_/gone.
    InFolder(root_, [&] {
        for (const auto& c : cases)
            EXPECT_EQ(Folder_Resolve(c.preferred, c.fallback, c.create), c.result)
                << "'" << c.preferred << "' '" << c.fallback << "' " << c.create;
        EXPECT_FALSE(fs::exists(root_ + "abc")) << "never created relative to the current folder";
        EXPECT_FALSE(fs::exists(root_ + "gone"));
    });
    // With create set, the missing levels are made and the result gets a trailing slash.
    EXPECT_EQ(Folder_Resolve(root_ + "gone/deeper", "", true), root_ + "gone/deeper/");
    EXPECT_TRUE(fs::is_directory(root_ + "gone/deeper"));
}

// With HOME pointing at a missing folder there is no documents folder to fall back on, so even a
// blank or relative request yields "".
TEST_F(Folders, ResolveGivesNothingWithoutAnyFolder)
{
    home_.Set(root_ + "no-home");
    EXPECT_EQ(Folder_Documents(), "");
    EXPECT_EQ(Folder_Resolve("", "", false), "");
    EXPECT_EQ(Folder_Resolve("rel", "", false), "");
}

// Walks up to the first existing folder: a file gives its folder, and an existing folder comes
// back as given, with no slash added. A relative or empty path falls back to HOME.
TEST_F(Folders, NearestExisting)
{
    std::ofstream(root_ + "clip.mp4") << "x";
    EXPECT_EQ(Folder_NearestExisting(root_ + "home"), root_ + "home") << "an existing folder unchanged";
    EXPECT_EQ(Folder_NearestExisting(root_ + "clip.mp4"), root_);
    EXPECT_EQ(Folder_NearestExisting(root_ + "a/b/c/"), root_);
    EXPECT_EQ(Folder_NearestExisting("relative/x"), Home());
    EXPECT_EQ(Folder_NearestExisting(""), Home());
}

TEST_F(Folders, ProgramFolder)
{
    const std::string app = Folder_App();
    ASSERT_FALSE(app.empty());
    EXPECT_EQ(app.back(), '/');
    EXPECT_TRUE(fs::is_directory(app));
}

// Blank and empty paths record no action. Any other path becomes the open target with its trailing
// slash kept.
TEST_F(Folders, OpenGoesThroughTheDesktopHandler)
{
    Folder_Open("  \t");
    Folder_Open("");
    EXPECT_TRUE(desktop_.actions.empty());
    Folder_Open(root_ + "a b: c/");
    desktop_action expected;
    expected.verb = desktop_verb::open;
    expected.target = root_ + "a b: c/";
    EXPECT_EQ(desktop_.actions, std::vector<desktop_action>{expected});
}

} // namespace
