/*
 * Tests the loading and saving of the program's settings file against a temporary home folder. The
 * header line is checked before anything is parsed, and a file that cannot be read is moved aside
 * rather than overwritten. Wrong or out-of-range values are reset, and unknown nodes are carried
 * through a save. Injected write, fault and lock hooks simulate failures. The tests also check how
 * two running copies merge their changes into the one file, and the lock that makes a save wait
 * for the other copy.
 */
#include "Gui_Msg_Form.h"
#include "Main_Form_Settings.h"
#include "Main_Form_Texts.h"
#include "Output_Profile_List.h"
#include "format_test_utils.h"
#include "foundation/config_dump.h"
#include "logic_test_utils.h"
#include "os_utils.h"
#include "string_utils.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QIODevice>
#include <QLockFile>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace logic_test;

namespace {

// The header text plus CRLF. Both saved_file and the header cases compare against it byte for
// byte, so a file written with LF alone does not match it.
const std::string kHeader = std::string(main_texts::kConfigHeader) + "\r\n";

// A file as this program writes it, with a few values that differ from the
// defaults.
std::string SettingsXml(const std::string& settings_body, const std::string& extra = "")
{
    // `extra` lands after the Settings element but inside Config, so tests can add sibling nodes
    // such as CustomProfiles or unknown ones.
    return "<Config>\r\n  <Settings>\r\n" + settings_body + "  </Settings>\r\n" + extra + "</Config>\r\n";
}

// Stored NamingPolicy 2 reads back as NAMING_SKIP in these tests, while every default start gives
// NAMING_RENAME, so it shows whether a file's values were taken.
const std::string kPolicy2 = "    <NamingPolicy type=\"int\">2</NamingPolicy>\r\n";

// The saved file read back as a tree (header removed).
struct saved_file {
    // Set only after the header has matched, so ASSERT_TRUE(saved.ok) checks that a save wrote the
    // exact header line.
    bool ok = false;
    config_list tree{"Config"};

    explicit saved_file(const std::string& path)
    {
        std::string text = ReadFile(path);
        // compare on a text shorter than the header compares the shorter part and differs, so an
        // empty or truncated file returns with ok still false.
        if (text.compare(0, kHeader.size(), kHeader) != 0)
            return;
        tree.LoadFromString(text.substr(kHeader.size()));
        ok = true;
    }

    // The root is selected first so the slash-separated path is looked up from the root whatever
    // was selected before; callers check the result for null before using it.
    const config_node* Node(const std::string& path)
    {
        tree.SelectRoot();
        return tree.GetNode(path, false);
    }
};

// home and msgs are declared before profiles and settings, so they are constructed before and
// destroyed after the objects under test.
class SettingsTest : public ::testing::Test {
protected:
    // The profile list is passed because loading also fills it with the custom formats stored in
    // the file.
    void Load() { settings.Load(profiles); }

    // Only the texts, in the order asked, so a test can compare the whole sequence of messages in
    // one check; captions are checked directly on msgs.asked.
    std::vector<QString> Messages() const
    {
        std::vector<QString> texts;
        for (const auto& q : msgs.asked)
            texts.push_back(q.text);
        return texts;
    }

    TempHome home;
    MsgScript msgs;
    profile_list profiles;
    main_settings settings;
};

TEST_F(SettingsTest, ConfigPathUnderTheApplicationDataFolder)
{
    // The folder path is fixed under the fake home's .config, and the config file sits inside it.
    EXPECT_EQ(ConfigFolder(), home.Path() + "/.config/Zoravi/");
    EXPECT_EQ(ConfigPath(), home.ConfigFile());
}

TEST_F(SettingsTest, FirstRunWithoutDocumentsFolder)
{
    // No config file exists, so every value comes from the defaults.
    Load();
    EXPECT_TRUE(msgs.asked.empty());
    // With no Documents folder, input falls back on the home folder and output on a subfolder of
    // it, and that subfolder is created at load.
    EXPECT_EQ(settings.LastInputFolder(), home.Path() + "/");
    EXPECT_EQ(settings.LastOutputFolder(), home.Path() + "/Zoravi/");
    EXPECT_TRUE(fs::is_directory(home.Path() + "/Zoravi"));
    EXPECT_EQ(settings.LastProfileId(), -1);
    EXPECT_EQ(settings.LastProfileDesc(), "");
    EXPECT_EQ(settings.NamingPolicy(), NAMING_RENAME);
    EXPECT_TRUE(settings.AutoExplore());
    EXPECT_TRUE(settings.PlaySound());
    EXPECT_FALSE(settings.UnreadFilePending());
    // Loading never writes the settings file; only Save does.
    EXPECT_FALSE(Exists(home.ConfigFile()));
}

TEST_F(SettingsTest, FirstRunWithDocumentsFolder)
{
    // When Documents exists it is preferred for both folders.
    fs::create_directory(home.Path() + "/Documents");
    Load();
    EXPECT_EQ(settings.LastInputFolder(), home.Path() + "/Documents/");
    EXPECT_EQ(settings.LastOutputFolder(), home.Path() + "/Documents/Zoravi/");
    EXPECT_TRUE(fs::is_directory(home.Path() + "/Documents/Zoravi"));
}

TEST_F(SettingsTest, ANewFileHoldsTheEightKeysInOrder)
{
    Load();
    // Saving with no custom formats writes no CustomProfiles node, as the find below checks.
    ASSERT_TRUE(settings.Save(profiles));
    EXPECT_TRUE(msgs.asked.empty());
    const std::string text = ReadFile(home.ConfigFile());
    EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(text.find("CustomProfiles"), std::string::npos);

    saved_file saved(home.ConfigFile());
    ASSERT_TRUE(saved.ok);
    const config_node* root = saved.tree.Root();
    ASSERT_EQ(root->ChildCount(), 1);
    const config_node* s = root->ChildNode(0);
    EXPECT_EQ(s->name, "Settings");
    const struct {
        const char* name;
        int32_t type;
    } keys[] = {{"AppName", CFG_STR},         {"LastInputFolder", CFG_STR}, {"LastOutputFolder", CFG_STR},
                {"LastProfileId", CFG_INT},   {"LastProfileDesc", CFG_STR}, {"NamingPolicy", CFG_INT},
                {"AutoExplore", CFG_BOOL},    {"PlaySound", CFG_BOOL}};
    // Exactly eight children, so any extra or missing key fails before the per-key loop.
    ASSERT_EQ(s->ChildCount(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(s->ChildNode(i)->name, keys[i].name);
        EXPECT_EQ(s->ChildNode(i)->type, keys[i].type) << keys[i].name;
        EXPECT_EQ(SettingsKeyName(settings_key(i)), std::string(keys[i].name));
    }
    EXPECT_EQ(s->ChildNode(0)->value.ToText(), "Zoravi 2013");
    // LastProfileId is stored as -1 when no profile has been chosen yet.
    EXPECT_EQ(s->ChildNode(3)->value.ToInt(), -1);
}

TEST_F(SettingsTest, ValuesSurviveARun)
{
    Load();
    // The folders must exist before the save, because a later load replaces folders that have
    // vanished.
    fs::create_directories(home.Path() + "/in/put");
    fs::create_directories(home.Path() + "/out put");
    settings.SetLastInputFolder(home.Path() + "/in/put/");
    settings.SetLastOutputFolder(home.Path() + "/out put/");
    settings.SetLastProfileId(15);
    settings.SetLastProfileDesc("MPEG Audio Layer III");
    settings.SetNamingPolicy(NAMING_SKIP);
    settings.SetAutoExplore(false);
    settings.SetPlaySound(false);
    ASSERT_TRUE(settings.Save(profiles));

    // A second main_settings with its own profile list stands for the next run reading the same
    // file.
    main_settings next;
    profile_list next_profiles;
    next.Load(next_profiles);
    EXPECT_EQ(next.LastInputFolder(), home.Path() + "/in/put/");
    EXPECT_EQ(next.LastOutputFolder(), home.Path() + "/out put/");
    EXPECT_EQ(next.LastProfileId(), 15);
    EXPECT_EQ(next.LastProfileDesc(), "MPEG Audio Layer III");
    EXPECT_EQ(next.NamingPolicy(), NAMING_SKIP);
    EXPECT_FALSE(next.AutoExplore());
    EXPECT_FALSE(next.PlaySound());
    EXPECT_TRUE(msgs.asked.empty());
}

// ---------------------------------------------------------------------------
// The header line, and files that cannot be read in full

struct header_case {
    const char* name;
    std::string content;
    // True when the file's NamingPolicy 2 is taken, giving NAMING_SKIP instead of the default
    // NAMING_RENAME.
    bool read;       // NamingPolicy 2 arrives
    // True when load moves the file to config.xml.bad and warns; false cases leave no .bad file
    // and ask nothing.
    bool kept_aside; // the file is kept as config.xml.bad at the start
};

// What the user is told at the start about a file that could not be read.
QString UnreadText(const char* format, const std::string& path)
{
    // The warning at load is the formatted path message followed by a newline and the defaults
    // notice; the message at a later save lacks that second line.
    return QString::fromStdString(FormatSafe(format, {path}) + "\n" + main_texts::kConfigDefaultsUsed);
}

class SettingsHeaderTest : public SettingsTest, public ::testing::WithParamInterface<header_case> {};

TEST_P(SettingsHeaderTest, ReadOrKeptAside)
{
    const header_case& c = GetParam();
    // The kept-aside name is the config path with ".bad" appended.
    const std::string bad = home.ConfigFile() + ".bad";
    WriteFile(home.ConfigFile(), c.content);
    Load();
    EXPECT_EQ(settings.NamingPolicy(), c.read ? NAMING_SKIP : NAMING_RENAME) << c.name;
    // Whatever was read, the eight settings are there.
    for (int32_t k = 0; k < SET_COUNT; ++k)
        ASSERT_NE(settings.Node(settings_key(k)), nullptr);
    EXPECT_TRUE(settings.AutoExplore());
    EXPECT_FALSE(settings.UnreadFilePending());
    // A file that could not be read is kept aside at once, and the user is
    // told where.
    EXPECT_EQ(Exists(bad), c.kept_aside) << c.name;
    if (c.kept_aside) {
        EXPECT_EQ(ReadFile(bad), c.content) << c.name;
        // The file is moved, not copied: no config file remains until the save.
        EXPECT_FALSE(Exists(home.ConfigFile())) << c.name;
        ASSERT_EQ(msgs.asked.size(), 1u) << c.name;
        EXPECT_EQ(msgs.asked[0].caption, "Warning");
        EXPECT_EQ(msgs.asked[0].text, UnreadText(main_texts::kConfigUnreadKept, bad));
    } else {
        EXPECT_TRUE(msgs.asked.empty()) << c.name;
    }

    // The save writes a fresh file with the header and leaves the kept-aside copy in place.
    ASSERT_TRUE(settings.Save(profiles));
    EXPECT_EQ(Exists(bad), c.kept_aside) << c.name;
    saved_file saved(home.ConfigFile());
    EXPECT_TRUE(saved.ok) << c.name;
    // The next start finds a file it reads, and says nothing.
    const size_t told = msgs.asked.size();
    main_settings next;
    profile_list next_profiles;
    next.Load(next_profiles);
    EXPECT_EQ(msgs.asked.size(), told) << c.name;
}

// A full file body holding NamingPolicy 2, shared by the table cases.
const std::string kBody = SettingsXml(kPolicy2);

// The first four cases still read, so the header check tolerates letter case, LF alone and a
// leading byte-order mark. The next six are kept aside. The last two are neither read nor kept.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsHeaderTest,
    ::testing::Values(
        header_case{"exact", kHeader + kBody, true, false},
        header_case{"other letter case", "<!-- ZORAVI: configuration file -->\r\n" + kBody, true, false},
        header_case{"LF alone", std::string(main_texts::kConfigHeader) + "\n" + kBody, true, false},
        header_case{"byte-order mark", "\xEF\xBB\xBF" + kHeader + kBody, true, false},
        header_case{"blank line first", "\r\n" + kHeader + kBody, false, true},
        header_case{"no header", kBody, false, true},
        header_case{"no line end after the header", std::string(main_texts::kConfigHeader) + kBody, false, true},
        header_case{"foreign text", "just some notes\n", false, true},
        // Nothing of a damaged file is used, not even what came before the
        // damage.
        header_case{"damaged after the header", kHeader + kBody.substr(0, kBody.size() - 5), false, true},
        header_case{"damaged value", kHeader + SettingsXml(kPolicy2 + "    <AutoExplore type=\"bool\">1</Wrong>\r\n"),
                    false, true},
        // Nothing to lose in an empty file.
        header_case{"empty", "", false, false},
        header_case{"header alone", kHeader, false, false}),
    [](const ::testing::TestParamInfo<header_case>& info) {
        // gtest parameter names allow only letters, digits and underscores, so "byte-order mark"
        // becomes "byte_order_mark".
        std::string name;
        for (char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// A .bad file left by an earlier start must survive; the new one gets "_2" before ".bad".
TEST_F(SettingsTest, AnOlderKeptFileIsNotOverwritten)
{
    const std::string bad = home.ConfigFile() + ".bad";
    // Spelled out in full to pin the exact form of the second name, config.xml_2.bad, inside the
    // config folder.
    const std::string bad2 = home.Path() + "/.config/Zoravi/config.xml_2.bad";
    WriteFile(bad, "kept before");
    WriteFile(home.ConfigFile(), "broken");
    Load();
    EXPECT_EQ(ReadFile(bad), "kept before");
    EXPECT_EQ(ReadFile(bad2), "broken");
    // The warning names the file that was actually written, the _2 one.
    EXPECT_EQ(Messages(), std::vector<QString>{UnreadText(main_texts::kConfigUnreadKept, bad2)});
    ASSERT_TRUE(settings.Save(profiles));
    EXPECT_EQ(ReadFile(bad), "kept before");
    EXPECT_EQ(ReadFile(bad2), "broken");
}

TEST_F(SettingsTest, AFileThatCannotBeKeptAsideIsNotOverwritten)
{
    // Root ignores the read-only bit, so the folder would stay writable and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into a read-only folder";
    WriteFile(home.ConfigFile(), "broken");
    const fs::path folder = fs::path(home.ConfigFile()).parent_path();
    // Owner read and execute only: the file can neither be moved aside nor replaced.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    Load();
    EXPECT_FALSE(settings.Save(profiles));
    // Write access is restored right after Save, before the checks, so the folder is writable
    // again for the rest of the test.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(home.ConfigFile()), "broken");
    // Two messages: the load warns that the unread file was left where it is, with its own path,
    // and the save reports the write error.
    EXPECT_EQ(Messages(), (std::vector<QString>{UnreadText(main_texts::kConfigUnreadLeft, home.ConfigFile()),
                                                main_texts::kErrorWritingSettings}));
}

// ---------------------------------------------------------------------------
// Stored values

TEST_F(SettingsTest, ValuesOfTheWrongTypeOrRange)
{
    // LastProfileId has the wrong type, NamingPolicy is out of range, AutoExplore has the wrong
    // type, and PlaySound is valid but differs from its default.
    WriteFile(home.ConfigFile(), kHeader + SettingsXml("    <LastProfileId type=\"str\">x</LastProfileId>\r\n"
                                                       "    <NamingPolicy type=\"int\">7</NamingPolicy>\r\n"
                                                       "    <AutoExplore type=\"int\">1</AutoExplore>\r\n"
                                                       "    <PlaySound type=\"bool\">0</PlaySound>\r\n"));
    Load();
    // A key of another type takes the zero of its own type.
    EXPECT_EQ(settings.LastProfileId(), 0);
    EXPECT_FALSE(settings.AutoExplore());
    EXPECT_FALSE(settings.PlaySound());
    EXPECT_EQ(settings.NamingPolicy(), NAMING_RENAME);
    // Policy 7 is clamped in the stored node itself, to 0, which reads as NAMING_RENAME.
    EXPECT_EQ(settings.Node(SET_NAMING_POLICY)->value.ToInt(), 0);

    // The save writes each key back under its own type, and bad values alone do not make the file
    // be kept aside.
    ASSERT_TRUE(settings.Save(profiles));
    saved_file saved(home.ConfigFile());
    ASSERT_TRUE(saved.ok);
    const config_node* policy = saved.Node("Settings/NamingPolicy");
    ASSERT_NE(policy, nullptr);
    EXPECT_EQ(policy->type, CFG_INT);
    EXPECT_EQ(policy->value.ToInt(), 0);
    EXPECT_EQ(saved.Node("Settings/LastProfileId")->type, CFG_INT);
    EXPECT_EQ(saved.Node("Settings/AutoExplore")->type, CFG_BOOL);
    EXPECT_FALSE(Exists(home.ConfigFile() + ".bad"));
}

TEST_F(SettingsTest, NamingPolicyAsTextReadsAsRename)
{
    // The text "2" is not taken as the integer 2, so the policy stays at rename.
    WriteFile(home.ConfigFile(), kHeader + SettingsXml("    <NamingPolicy type=\"str\">2</NamingPolicy>\r\n"));
    Load();
    EXPECT_EQ(settings.NamingPolicy(), NAMING_RENAME);
}

TEST_F(SettingsTest, UnknownNodesSurvive)
{
    // One unknown key inside Settings, and an unknown value and an unknown group beside it.
    WriteFile(home.ConfigFile(),
              kHeader + SettingsXml(kPolicy2 + "    <Later type=\"str\">x</Later>\r\n",
                                    "  <Foo type=\"int\">5</Foo>\r\n  <Window>\r\n    <Left type=\"int\">7</Left>\r\n"
                                    "  </Window>\r\n"));
    Load();
    // A load followed by a save must carry all three through unchanged.
    ASSERT_TRUE(settings.Save(profiles));
    saved_file saved(home.ConfigFile());
    ASSERT_TRUE(saved.ok);
    ASSERT_NE(saved.Node("Foo"), nullptr);
    EXPECT_EQ(saved.Node("Foo")->value.ToInt(), 5);
    ASSERT_NE(saved.Node("Window/Left"), nullptr);
    EXPECT_EQ(saved.Node("Window/Left")->value.ToInt(), 7);
    ASSERT_NE(saved.Node("Settings/Later"), nullptr);
    EXPECT_EQ(saved.Node("Settings/NamingPolicy")->value.ToInt(), 2);
}

TEST_F(SettingsTest, CustomFormatsGoBothWays)
{
    Load();
    // A custom format made from factory format 15 with a sample rate other than its own, so
    // reading it back shows the stored preset was used.
    const auto voice = format_test::AddCustom(profiles, 15, "Voice", [](ffmpeg_preset& p) { p.sample_rate = 22050; });
    ASSERT_GE(voice, 0);
    ASSERT_TRUE(settings.Save(profiles));
    EXPECT_NE(ReadFile(home.ConfigFile()).find("CustomProfiles"), std::string::npos);

    main_settings next;
    profile_list next_profiles;
    next.Load(next_profiles);
    const profile_item* found = next_profiles.FindProfile(15, "Voice", true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->rec.preset.category, kCustomCategory);
    EXPECT_EQ(found->rec.preset.sample_rate, 22050);
    // The count matches, so reading the file back neither doubles nor drops formats.
    EXPECT_EQ(next_profiles.Count(), profiles.Count());
}

// ---------------------------------------------------------------------------
// Folders

std::string Settings(const std::string& input, const std::string& output)
{
    // A file holding only the two folder keys; all other keys take their defaults.
    return kHeader + SettingsXml("    <LastInputFolder type=\"str\">" + input +
                                 "</LastInputFolder>\r\n    <LastOutputFolder type=\"str\">" + output +
                                 "</LastOutputFolder>\r\n");
}

TEST_F(SettingsTest, VanishedFolders)
{
    fs::create_directories(home.Path() + "/media");
    // The input folder's two last levels are missing, and the whole output path is missing.
    WriteFile(home.ConfigFile(), Settings(home.Path() + "/media/gone/deeper/", home.Path() + "/videos/out/"));
    Load();
    // The input folder falls back to its nearest parent; the output folder
    // is made again.
    EXPECT_EQ(settings.LastInputFolder(), home.Path() + "/media/");
    EXPECT_EQ(settings.LastOutputFolder(), home.Path() + "/videos/out/");
    EXPECT_TRUE(fs::is_directory(home.Path() + "/videos/out"));
    EXPECT_TRUE(msgs.asked.empty());
}

TEST_F(SettingsTest, RelativeFoldersFallBackAndAreNeverCreated)
{
    // The working folder is moved to an empty temporary one to show that nothing is created
    // relative to it.
    QTemporaryDir cwd;
    const fs::path old_cwd = fs::current_path();
    fs::current_path(cwd.path().toStdString());
    // Paths in Windows form are not absolute here, so both are rejected.
    WriteFile(home.ConfigFile(), Settings("C:\\Videos\\", "C:\\Videos\\Out\\"));
    Load();
    // Restored at once, so the rest of the test, and the removal of the temporary folder, do not
    // run inside it.
    fs::current_path(old_cwd);
    EXPECT_EQ(settings.LastInputFolder(), home.Path() + "/");
    EXPECT_EQ(settings.LastOutputFolder(), home.Path() + "/Zoravi/");
    EXPECT_TRUE(fs::is_empty(cwd.path().toStdString()));
}

// ---------------------------------------------------------------------------
// Failures

int64_t FailingWriter(QIODevice&, const char*, int64_t)
{
    // Returns -1 on every call, so the first write of any save fails.
    return -1;
}

TEST_F(SettingsTest, AWriteFailureIsReportedOnce)
{
    Load();
    WriteFile(home.ConfigFile(), kHeader + kBody);
    // The writer hook is global; it is cleared right after the save so later tests write normally.
    SetSaveWriter(FailingWriter);
    const bool saved = settings.Save(profiles);
    SetSaveWriter(nullptr);
    EXPECT_FALSE(saved);
    ASSERT_EQ(msgs.asked.size(), 1u);
    EXPECT_EQ(msgs.asked[0].caption, "Error");
    EXPECT_EQ(msgs.asked[0].text, main_texts::kErrorWritingSettings);
    // The old file is left as it was.
    EXPECT_EQ(ReadFile(home.ConfigFile()), kHeader + kBody);
}

// Installs a hook that throws only at the numbered point and passes every other point; the
// destructor clears it even when an ASSERT leaves the test early.
struct fault_guard {
    explicit fault_guard(int point)
    {
        SetSettingsFaultHook([point](int at) {
            if (at == point)
                throw std::runtime_error("disk error");
        });
    }
    ~fault_guard() { SetSettingsFaultHook(nullptr); }
};

TEST_F(SettingsTest, AReadErrorLeavesTheDefaults)
{
    const std::string content = kHeader + SettingsXml(kPolicy2 + "    <PlaySound type=\"bool\">0</PlaySound>\r\n");
    const std::string bad = home.ConfigFile() + ".bad";
    WriteFile(home.ConfigFile(), content);
    {
        // The guard's scope ends after Load, so the save later in the test runs without the fault.
        fault_guard fault(1);
        Load();
    }
    // The file that could not be read is not lost at the next save: it is
    // kept aside at once, and the user is told where.
    EXPECT_EQ(Messages(), (std::vector<QString>{main_texts::kErrorReadingConfig,
                                                UnreadText(main_texts::kConfigUnreadKept, bad)}));
    for (int32_t k = 0; k < SET_COUNT; ++k)
        ASSERT_NE(settings.Node(settings_key(k)), nullptr);
    // The file set NamingPolicy 2 and PlaySound 0, yet the defaults remain: nothing of the failed
    // read is used.
    EXPECT_EQ(settings.NamingPolicy(), NAMING_RENAME);
    EXPECT_TRUE(settings.PlaySound());
    // The folders are still resolved.
    EXPECT_EQ(settings.LastOutputFolder(), home.Path() + "/Zoravi/");
    EXPECT_EQ(ReadFile(bad), content);
    EXPECT_FALSE(settings.UnreadFilePending());
    ASSERT_TRUE(settings.Save(profiles));
    EXPECT_EQ(ReadFile(bad), content);
}

// A throw at point 4 keeps the unread file from being moved.
TEST_F(SettingsTest, AnUnreadFileThatCannotBeMovedIsLeftUntouchedUntilItCanBe)
{
    WriteFile(home.ConfigFile(), "broken");
    {
        fault_guard fault(4);
        Load();
        EXPECT_EQ(Messages(), std::vector<QString>{UnreadText(main_texts::kConfigUnreadLeft, home.ConfigFile())});
        // The window remembers that the file is still waiting to be moved.
        EXPECT_TRUE(settings.UnreadFilePending());
        EXPECT_EQ(settings.NamingPolicy(), NAMING_RENAME);
        // Never written over.
        EXPECT_FALSE(settings.Save(profiles));
        EXPECT_EQ(ReadFile(home.ConfigFile()), "broken");
        EXPECT_EQ(msgs.asked.back().text, main_texts::kErrorWritingSettings);
    }
    // Once it can be moved, the next save keeps it aside and says where.
    msgs.asked.clear();
    // The fault is gone, so this save moves the file to .bad first, then writes.
    ASSERT_TRUE(settings.Save(profiles));
    const std::string bad = home.ConfigFile() + ".bad";
    EXPECT_EQ(ReadFile(bad), "broken");
    // At a save the message has no defaults notice, unlike UnreadText at load.
    EXPECT_EQ(Messages(), std::vector<QString>{QString::fromStdString(
                              FormatSafe(main_texts::kConfigUnreadKept, {bad}))});
    EXPECT_TRUE(saved_file(home.ConfigFile()).ok);
    EXPECT_FALSE(settings.UnreadFilePending());
}

TEST_F(SettingsTest, AFileReplacedBeforeItIsKeptAsideIsLeftAlone)
{
    // Another copy of the program writes a good file between the read and
    // the keeping aside.
    WriteFile(home.ConfigFile(), "broken");
    // Point 4 is used here to write a good file before the move; the lambda captures this to reach
    // home.
    SetSettingsFaultHook([this](int at) {
        if (at == 4)
            WriteFile(home.ConfigFile(), kHeader + kBody);
    });
    Load();
    SetSettingsFaultHook(nullptr);
    // The file was replaced with a readable one, so it is neither moved nor mentioned.
    EXPECT_TRUE(msgs.asked.empty());
    EXPECT_FALSE(Exists(home.ConfigFile() + ".bad"));
    EXPECT_EQ(ReadFile(home.ConfigFile()), kHeader + kBody);
    // Its values are kept at the save: this window changed none of them.
    ASSERT_TRUE(settings.Save(profiles));
    saved_file saved(home.ConfigFile());
    ASSERT_TRUE(saved.ok);
    // This window loaded only defaults, yet the saved file keeps policy 2 from the good file,
    // because the save merges with what is on disk.
    EXPECT_EQ(saved.Node("Settings/NamingPolicy")->value.ToInt(), 2);
}

TEST_F(SettingsTest, AFileDamagedWhileRunningIsKeptAsideAtTheSave)
{
    WriteFile(home.ConfigFile(), kHeader + kBody);
    Load();
    // Overwritten after the load, so the damage is found only at the save.
    WriteFile(home.ConfigFile(), "overwritten by something else");
    settings.SetPlaySound(false);
    ASSERT_TRUE(settings.Save(profiles));
    const std::string bad = home.ConfigFile() + ".bad";
    EXPECT_EQ(ReadFile(bad), "overwritten by something else");
    EXPECT_EQ(Messages(), std::vector<QString>{QString::fromStdString(
                              FormatSafe(main_texts::kConfigUnreadKept, {bad}))});
    saved_file saved(home.ConfigFile());
    ASSERT_TRUE(saved.ok);
    // Policy 2 comes from what this window read at load, and PlaySound false from its own change.
    EXPECT_EQ(saved.Node("Settings/NamingPolicy")->value.ToInt(), 2);
    EXPECT_FALSE(saved.Node("Settings/PlaySound")->value.ToBool());
}

TEST_F(SettingsTest, AnUpdateErrorKeepsWhatWasRead)
{
    WriteFile(home.ConfigFile(), kHeader + kBody);
    {
        // A throw at point 2 comes after the file was parsed; the values already taken are kept.
        fault_guard fault(2);
        Load();
    }
    EXPECT_EQ(Messages(), std::vector<QString>{main_texts::kErrorUpdatingSettings});
    EXPECT_EQ(settings.NamingPolicy(), NAMING_SKIP);
    EXPECT_FALSE(settings.UnreadFilePending());
}

TEST_F(SettingsTest, AnErrorWhileSavingIsReported)
{
    Load();
    {
        // A throw at point 3 fails the first save of a new file before any file exists.
        fault_guard fault(3);
        EXPECT_FALSE(settings.Save(profiles));
    }
    EXPECT_EQ(Messages(), std::vector<QString>{main_texts::kErrorWritingSettings});
    EXPECT_FALSE(Exists(home.ConfigFile()));
    // The store still works afterwards.
    EXPECT_TRUE(settings.Save(profiles));
    EXPECT_TRUE(Exists(home.ConfigFile()));
}

// ---------------------------------------------------------------------------
// Two windows (two running copies of the program) sharing the file

// Adds the custom format "desc" made from factory format `id`.
void AddFormat(profile_list& list, int32_t id, const std::string& desc, int32_t sample_rate = 22050)
{
    // The lambda takes sample_rate by reference, and the ASSERT returns from this function only,
    // not from the calling test.
    const auto index = format_test::AddCustom(list, id, desc, [&](ffmpeg_preset& p) { p.sample_rate = sample_rate; });
    ASSERT_GE(index, 0);
}

// The custom formats that a start would find in the file, in list order.
std::vector<std::string> StoredFormats()
{
    profile_list list;
    main_settings reader;
    // A fresh reader sees only what is on disk.
    reader.Load(list);
    std::vector<std::string> descs;
    // Custom formats come first in the list, so reading stops at the first one that is not custom.
    for (int32_t i = 0; i < list.Count() && list.GetItem(i)->rec.preset.category == kCustomCategory; ++i)
        descs.push_back(list.GetItem(i)->rec.preset.desc);
    return descs;
}

// The fixture's settings and the windows a, b and on_disk all share the same temporary home and
// file.
class TwoWindowsTest : public SettingsTest {
protected:
    struct window {
        profile_list profiles;
        main_settings settings;
        void Load() { settings.Load(profiles); }
        bool Save() { return settings.Save(profiles); }
    };

    // A file that both windows read: one custom format, policy "skip".
    void StartBoth()
    {
        // The fixture's own settings write the starting file, so a and b read the same base.
        Load();
        AddFormat(profiles, 15, "Shared");
        settings.SetNamingPolicy(NAMING_SKIP);
        ASSERT_TRUE(settings.Save(profiles));
        a.Load();
        b.Load();
    }

    // What a third window reads after both have saved.
    const window& ReadBack()
    {
        // on_disk loads only here, after the saves the test made.
        on_disk.Load();
        return on_disk;
    }

    window a, b, on_disk;
};

TEST_F(TwoWindowsTest, FormatsAddedInBothWindowsAreAllKept)
{
    StartBoth();
    AddFormat(a.profiles, 15, "From A");
    AddFormat(b.profiles, 3, "From B");
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.Save());
    // Order is the file's order first, then this window's additions: B's save appends "From B"
    // after "Shared" and A's "From A".
    EXPECT_EQ(StoredFormats(), (std::vector<std::string>{"Shared", "From A", "From B"}));
    // B's second save, with nothing new, keeps A's format as well.
    ASSERT_TRUE(b.Save());
    EXPECT_EQ(StoredFormats(), (std::vector<std::string>{"Shared", "From A", "From B"}));
    EXPECT_TRUE(msgs.asked.empty());
}

TEST_F(TwoWindowsTest, AFormatDeletedInOneWindowStaysDeleted)
{
    StartBoth();
    AddFormat(b.profiles, 3, "From B");
    // "Shared" is gone from A's list only; B still holds it when it saves.
    a.profiles.Delete(a.profiles.IndexOfProfile(15, "Shared", true));
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.Save());
    // B's list still has "Shared", but B loaded it and did not change it, so A's deletion in the
    // file holds.
    EXPECT_EQ(StoredFormats(), std::vector<std::string>{"From B"});
}

TEST_F(TwoWindowsTest, AFormatChangedInOneWindowKeepsItsChange)
{
    StartBoth();
    a.profiles.FindProfile(15, "Shared", true)->rec.preset.sample_rate = 8000;
    ASSERT_TRUE(a.Save());
    // B saves its old copy of "Shared" after A's change, yet B did not change it, so the file's
    // 8000 is kept.
    ASSERT_TRUE(b.Save());
    const window& disk = ReadBack();
    ASSERT_NE(disk.profiles.FindProfile(15, "Shared", true), nullptr);
    EXPECT_EQ(disk.profiles.FindProfile(15, "Shared", true)->rec.preset.sample_rate, 8000);
}

TEST_F(TwoWindowsTest, ASettingChangedInOneWindowKeepsItsValue)
{
    StartBoth();
    // Each window changes a different setting, so both changes are kept.
    a.settings.SetNamingPolicy(NAMING_OVERWRITE);
    b.settings.SetPlaySound(false);
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.Save());
    const window& disk = ReadBack();
    EXPECT_EQ(disk.settings.NamingPolicy(), NAMING_OVERWRITE);
    EXPECT_FALSE(disk.settings.PlaySound());
    EXPECT_TRUE(disk.settings.AutoExplore());
}

TEST_F(TwoWindowsTest, ASettingChangedInBothWindowsTakesTheLaterSave)
{
    StartBoth();
    a.settings.SetNamingPolicy(NAMING_OVERWRITE);
    b.settings.SetNamingPolicy(NAMING_RENAME);
    ASSERT_TRUE(a.Save());
    // Both changed the same key; B saved last, so its rename wins.
    ASSERT_TRUE(b.Save());
    const window& disk = ReadBack();
    EXPECT_EQ(disk.settings.NamingPolicy(), NAMING_RENAME);
}

TEST_F(TwoWindowsTest, AfterASaveOnlyLaterChangesCountAsTheWindowsOwn)
{
    StartBoth();
    // A saves its changes (as the power-off question does), then B changes
    // the same settings and saves; A's save at its exit touched nothing since.
    a.settings.SetNamingPolicy(NAMING_OVERWRITE);
    a.settings.SetLastProfileId(15);
    // This save makes A's saved values its new base, so its later save at exit counts nothing from
    // before it as A's change.
    ASSERT_TRUE(a.Save());
    b.settings.SetNamingPolicy(NAMING_RENAME);
    b.settings.SetLastProfileId(3);
    ASSERT_TRUE(b.Save());
    // A has made no change since its last save, so B's values stay.
    ASSERT_TRUE(a.Save());
    const window& disk = ReadBack();
    EXPECT_EQ(disk.settings.NamingPolicy(), NAMING_RENAME);
    EXPECT_EQ(disk.settings.LastProfileId(), 3);

    // A change made after that save is A's again.
    a.settings.SetNamingPolicy(NAMING_SKIP);
    ASSERT_TRUE(a.Save());
    window later;
    later.Load();
    EXPECT_EQ(later.settings.NamingPolicy(), NAMING_SKIP);
    EXPECT_EQ(later.settings.LastProfileId(), 3);
    EXPECT_TRUE(msgs.asked.empty());
}

TEST_F(TwoWindowsTest, TwoFirstRunsKeepEachOthersSettings)
{
    // Neither window found a file: the defaults that B never touched are no
    // change of B's.
    a.Load();
    b.Load();
    a.settings.SetNamingPolicy(NAMING_SKIP);
    a.settings.SetLastProfileId(15);
    AddFormat(a.profiles, 15, "From A");
    ASSERT_TRUE(a.Save());
    // B's defaults differ from A's saved values, but B never changed them, so A's policy, profile
    // id and format survive.
    ASSERT_TRUE(b.Save());
    const window& disk = ReadBack();
    EXPECT_EQ(disk.settings.NamingPolicy(), NAMING_SKIP);
    EXPECT_EQ(disk.settings.LastProfileId(), 15);
    EXPECT_NE(disk.profiles.FindProfile(15, "From A", true), nullptr);
}

// The merge itself, on trees, compared as the file holds them (Dump would
// also tell apart the values of untyped nodes, which the file never holds).
std::string Text(const config_node& node)
{
    // Trees are compared by their exported XML text.
    return export_xml().Export(node);
}

std::string Profile(int n, int32_t id, const std::string& desc)
{
    // Each element is named Profile plus its position, as the file numbers custom formats.
    const std::string name = "Profile" + std::to_string(n);
    return "<" + name + "><FormatId type=\"int\">" + std::to_string(id) + "</FormatId><Desc type=\"str\">" + desc +
           "</Desc></" + name + ">";
}

TEST(SettingsMerge, ChangedHereWinsTheRestComesFromTheFile)
{
    const std::string policy0 = "<NamingPolicy type=\"int\">0</NamingPolicy>";
    const std::string sound_on = "<PlaySound type=\"bool\">1</PlaySound>";
    // base is what this window loaded, ours what it holds now, and file what is on disk now.
    const auto base = ConfigTree("<Settings>" + policy0 + sound_on + "</Settings><CustomProfiles>" +
                                 Profile(1, 15, "Kept") + Profile(2, 3, "Deleted here") + "</CustomProfiles>");
    const auto ours = ConfigTree("<Settings><NamingPolicy type=\"int\">2</NamingPolicy>" + sound_on +
                                 "</Settings><CustomProfiles>" + Profile(1, 15, "Kept") + Profile(2, 7, "Added here") +
                                 "</CustomProfiles>");
    const auto file = ConfigTree("<Settings>" + policy0 + "<PlaySound type=\"bool\">0</PlaySound></Settings>"
                                 "<CustomProfiles>" + Profile(1, 8, "Added there") + Profile(2, 15, "Kept") +
                                 Profile(3, 3, "Deleted here") + "</CustomProfiles><Later type=\"int\">5</Later>");
    const auto merged = Settings_Merge(*base, *ours, file.get());
    ASSERT_NE(merged, nullptr);
    // NamingPolicy 0→2 changed here wins, and PlaySound unchanged here takes the file's 0.
    // "Deleted here" is dropped, the file's order is kept, "Added here" is appended as Profile3,
    // and Later is kept.
    EXPECT_EQ(Text(*merged), Text(*ConfigTree("<Settings><NamingPolicy type=\"int\">2</NamingPolicy>"
                                              "<PlaySound type=\"bool\">0</PlaySound></Settings><CustomProfiles>" +
                                              Profile(1, 8, "Added there") + Profile(2, 15, "Kept") +
                                              Profile(3, 7, "Added here") +
                                              "</CustomProfiles><Later type=\"int\">5</Later>")));

    // Nothing to keep from a file without settings.
    EXPECT_EQ(Text(*Settings_Merge(*base, *ours, ConfigTree("<Later type=\"int\">5</Later>").get())), Text(*ours));
    EXPECT_EQ(Text(*Settings_Merge(*base, *ours, nullptr)), Text(*ours));
}

TEST(SettingsMerge, KeysTheFileLacksAreWrittenInTheirPlace)
{
    TempHome home;
    MsgScript msgs;
    profile_list list;
    // A full window load, inside its own temporary home, gives a tree with all eight keys; it
    // serves as both base and ours, so nothing counts as changed here.
    main_settings window;
    window.Load(list);
    // A file that holds only two of the keys, one of them unknown.
    const auto file =
        ConfigTree("<Settings><Later type=\"str\">x</Later><NamingPolicy type=\"int\">1</NamingPolicy></Settings>");
    // The file holds only two keys, one of them unknown.
    const auto merged = Settings_Merge(*window.Tree().Root(), *window.Tree().Root(), file.get());
    const config_node* s = merged->ChildNode(merged->IndexOfChild("Settings"));
    std::vector<std::string> names;
    for (int32_t i = 0; i < s->ChildCount(); ++i)
        names.push_back(s->ChildNode(i)->name);
    // Missing keys go in their standard places around the file's own keys: those before
    // NamingPolicy come before the file's Later, the rest after.
    EXPECT_EQ(names, (std::vector<std::string>{"AppName", "LastInputFolder", "LastOutputFolder", "LastProfileId",
                                               "LastProfileDesc", "Later", "NamingPolicy", "AutoExplore",
                                               "PlaySound"}));
    // Unchanged here, so the file's value 1 is kept.
    EXPECT_EQ(s->ChildNode(s->IndexOfChild("NamingPolicy"))->value.ToInt(), 1);
}

// ---------------------------------------------------------------------------
// The lock file

class SettingsLockTest : public SettingsTest {
protected:
    // Puts back -1 so that a shorter wait set by one test does not carry over to the next.
    ~SettingsLockTest() override { SetSettingsLockWait(-1); }

    // The same lock path the program uses beside the config file; held by the test, it stands for
    // another running copy.
    QLockFile held{QString::fromStdString(home.ConfigFile() + ".lock")};
};

TEST_F(SettingsLockTest, ASaveWaitsWhileAnotherCopyHoldsTheLock)
{
    Load();
    settings.SetNamingPolicy(NAMING_SKIP);
    // The lock file is created in the config folder, so that folder must exist before tryLock.
    fs::create_directories(fs::path(home.ConfigFile()).parent_path());
    // tryLock(0) returns at once; this test holds the lock before the save starts.
    ASSERT_TRUE(held.tryLock(0));
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held.unlock();
    });
    QElapsedTimer clock;
    clock.start();
    const bool saved = settings.Save(profiles);
    const qint64 waited = clock.elapsed();
    release.join();
    EXPECT_TRUE(saved);
    // The thread releases after 300 ms; 250 leaves room for timer granularity, while showing the
    // save did wait.
    EXPECT_GE(waited, 250);
    EXPECT_NE(ReadFile(home.ConfigFile()).find("<NamingPolicy type=\"int\">2</NamingPolicy>"), std::string::npos);
    // The save removes its lock file once done.
    EXPECT_FALSE(Exists(home.ConfigFile() + ".lock"));
    EXPECT_TRUE(msgs.asked.empty());
}

TEST_F(SettingsLockTest, ASaveGivesUpWhenTheLockStaysTaken)
{
    WriteFile(home.ConfigFile(), kHeader + kBody);
    Load();
    settings.SetNamingPolicy(NAMING_OVERWRITE);
    ASSERT_TRUE(held.tryLock(0));
    // A 200 ms limit, while the lock is never released during the save.
    SetSettingsLockWait(200);
    EXPECT_FALSE(settings.Save(profiles));
    EXPECT_EQ(Messages(), std::vector<QString>{main_texts::kErrorWritingSettings});
    // The file is untouched when the save gives up on the lock.
    EXPECT_EQ(ReadFile(home.ConfigFile()), kHeader + kBody);
    // Once it is free, the next save goes through.
    held.unlock();
    EXPECT_TRUE(settings.Save(profiles));
    // Once the lock is free the save writes NAMING_OVERWRITE, stored as 1.
    EXPECT_NE(ReadFile(home.ConfigFile()).find("<NamingPolicy type=\"int\">1</NamingPolicy>"), std::string::npos);
}

TEST_F(SettingsTest, ClampNamingPolicy)
{
    EXPECT_EQ(ClampNamingPolicy(0), 0);
    EXPECT_EQ(ClampNamingPolicy(1), 1);
    EXPECT_EQ(ClampNamingPolicy(2), 2);
    EXPECT_EQ(ClampNamingPolicy(3), 0);
    EXPECT_EQ(ClampNamingPolicy(-1), 0);
    // The argument is 64-bit; 2 to the 40th, like 3 and -1, is out of range and clamps to 0 rather
    // than wrapping.
    EXPECT_EQ(ClampNamingPolicy(int64_t(1) << 40), 0);
}

} // namespace
