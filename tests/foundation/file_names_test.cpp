/*
 * Checks the path-string helpers against tables of inputs and expected results: splitting a path
 * into folder, name and extension, changing the extension, dropping a trailing slash, finding root
 * and parent, spotting non-ASCII bytes, making command-line paths absolute, and choosing a free
 * name in a real folder. Each table row is a complete case, and its failure message carries the
 * input, so a failing row can be read off directly. The UniqueName fixture gives each test its own
 * temporary folder, so entries made there cannot collide with another test's.
 */
#include "os_utils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Only "/" separates folder from name, so backslashes and colons stay in the name. The extension
// starts at the last dot of the name part, so "a.b.mp4" gives name "a.b". A dot in the folder, as
// in "/v.x/clip", leaves the extension empty, and ".bashrc" is all extension with an empty name.
TEST(FileNames, SplitAtTheLastSlashOnly)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/v/a.b.mp4", "/v/", "a.b", ".mp4"},
        {"/videos/Episode 1: Pilot.mkv", "/videos/", "Episode 1: Pilot", ".mkv"},
        {"a\\b.mkv", "", "a\\b", ".mkv"},
        {"C:\\v\\clip.avi", "", "C:\\v\\clip", ".avi"},
        {"dir:sub/x y.tar.gz", "dir:sub/", "x y.tar", ".gz"},
        {"/v.x/clip", "/v.x/", "clip", ""},
        {"/home/u/.bashrc", "/home/u/", "", ".bashrc"},
        {"/home/u/.cache.old", "/home/u/", ".cache", ".old"},
        {".cfg", "", "", ".cfg"},
        {"name.", "", "name", "."},
        {"/mnt/Música/canción.ñu.mp3", "/mnt/Música/", "canción.ñu", ".mp3"},
        {"/a/b/", "/a/b/", "", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // Each output starts as "x", so every row also proves that File_Split overwrites all three
        // out-parameters, including with the empty string.
        std::string folder = "x", name = "x", ext = "x";
        File_Split(c.path, folder, name, ext);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
        // The single-part helpers must agree with File_Split: "/v/a.b.mp4" gives File_NameOnly
        // "a.b" and File_Name "a.b" + ".mp4".
        EXPECT_EQ(File_NameOnly(c.path), c.name) << c.path;
        EXPECT_EQ(File_Name(c.path), std::string(c.name) + c.ext) << c.path;
    }
}

// The new extension is accepted with or without its dot, and an empty one strips the old one.
// ".hidden" is wholly extension, so "/v/.hidden" with "xml" becomes "/v/.xml".
TEST(FileNames, ChangeExt)
{
    const struct {
        const char* path;
        const char* ext;
        const char* result;
    } cases[] = {
        {"clip", "mp4", "clip.mp4"},
        {"clip.avi", ".mp4", "clip.mp4"},
        {"/v.x/clip", "mp4", "/v.x/clip.mp4"},
        {"/v/clip.avi", "", "/v/clip"},
        {"/v/Episode 1: Pilot.mkv", "mp4", "/v/Episode 1: Pilot.mp4"},
        {"/v/a\\b.c", "d", "/v/a\\b.d"},
        {"/v/.hidden", "xml", "/v/.xml"},
        {"/v/ñandú.wav", "flac", "/v/ñandú.flac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(File_ChangeExt(c.path, c.ext), c.result) << c.path << " + " << c.ext;
}

// Surrounding spaces are trimmed and a single trailing "/" goes. "/", "//" and a path ending in
// "//" come back trimmed but otherwise as they were, and a trailing backslash is kept.
TEST(FileNames, ExcludeTrailingSlash)
{
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"/dir/", "/dir"},    {"  /dir//  ", "/dir//"}, {"/", "/"},       {"//", "//"},
        {"dir:/", "dir:"},    {"a\\", "a\\"},           {"x/", "x"},      {" /a b/ ", "/a b"},
        {"", ""},             {"/a b", "/a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path_ExcludeBackslash(c.path), c.result) << "'" << c.path << "'";
}

// Only bytes outside ASCII count; colons, backslashes and spaces do not.
TEST(FileNames, HighChars)
{
    EXPECT_FALSE(Str_HasHighChars(""));
    EXPECT_FALSE(Str_HasHighChars("/a b/c:d\\e.mp4"));
    EXPECT_TRUE(Str_HasHighChars("/vídeo.mp4"));
}

// An absolute path passes through even when nothing exists there. Anything else, including
// "a:b.mp4", which looks like a protocol prefix, is joined to the current folder with "/".
// Path_Short resolves a relative name the same way.
TEST(FileNames, CommandLinePathIsAbsolute)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(Path_ForCmdLine("/a b/c.mp4"), "/a b/c.mp4") << "a missing absolute path is kept";
    EXPECT_EQ(Path_ForCmdLine("/tmp/vídeo.mp4"), "/tmp/vídeo.mp4");
    EXPECT_EQ(Path_ForCmdLine("a:b.mp4"), cwd + "/a:b.mp4") << "never a protocol name";
    EXPECT_EQ(Path_ForCmdLine("sub/x.mp4"), cwd + "/sub/x.mp4");
    EXPECT_EQ(Path_ForCmdLine(""), "");
    EXPECT_EQ(Path_Short("rel"), cwd + "/rel");
}

// Path_Root is "/" for a path that starts with "/" after trimming, and empty otherwise.
// Path_Parent drops the last component and folds repeated slashes, so "/a//" gives "/a/" and "/"
// stays "/". "C:\\dir" counts as relative and gets nothing.
TEST(FileNames, RootAndParent)
{
    const struct {
        const char* path;
        const char* root;
        const char* parent;
    } cases[] = {
        {"/a/b/", "/", "/a/"},         {"/a/b", "/", "/a/"},       {"/a", "/", "/"},
        {"/", "/", "/"},               {"//", "/", "/"},           {"/a//", "/", "/a/"},
        {"/dir:x/y\\z", "/", "/dir:x/"}, {" /a/b c ", "/", "/a/"}, {"relative/x", "", ""},
        {"C:\\dir", "", ""},           {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Path_Root(c.path), c.root) << "'" << c.path << "'";
        EXPECT_EQ(Path_Parent(c.path), c.parent) << "'" << c.path << "'";
    }
}

class UniqueName : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    // Creates or overwrites a one-byte file, so that the name is taken.
    void Touch(const std::string& name) const { std::ofstream(Path(name)) << "x"; }

    QTemporaryDir dir_;
};

TEST_F(UniqueName, AnyEntryTakesTheName)
{
    Touch("movie.mp4");
    Touch("movie_2.mp4");
    Touch("archive.tar.gz");
    Touch(".hidden");
    Touch("Película: 1.mkv");
    std::filesystem::create_directory(Path("clip.mp4"));
    // gone.mp4 is never made, so this link dangles.
    std::filesystem::create_symlink(Path("gone.mp4"), Path("link.mp4"));

    const struct {
        const char* name;
        const char* result;
    } cases[] = {
        {"free.mp4", "free.mp4"},
        {"movie.mp4", "movie_3.mp4"},
        {"archive.tar.gz", "archive.tar_2.gz"},
        {"clip.mp4", "clip_2.mp4"},
        {"link.mp4", "link_2.mp4"},
        {".hidden", "_2.hidden"},
        {"Película: 1.mkv", "Película: 1_2.mkv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(File_UniqueName(Path(c.name)), Path(c.result)) << c.name;
    EXPECT_EQ(File_UniqueName(""), "");
}

// A name without a dot takes the suffix at its end: "_zrv" and "_zrv_2" taken give "_zrv_3".
TEST_F(UniqueName, NameWithoutExtension)
{
    Touch("_zrv");
    Touch("_zrv_2");
    EXPECT_EQ(File_UniqueName(Path("_zrv")), Path("_zrv_3"));
}

} // namespace
