/*
 * Checks the XML form of the config tree from both sides. config_list builds trees and
 * SaveToString writes them, while LoadFromString and import_xml::Parse read text back into
 * config_node trees. Writer tests compare the whole output, built with Lines, so line endings and
 * two-space indentation per level are checked too. Reader tests compare Dump of the resulting
 * tree, which gives one line per node as name, type number and value, and they also compare the
 * error flag and text the reader records. Round-trip tests write, read and write again, and expect
 * the same text.
 */
#include "Kalv_Config.h"
#include "config_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Ends every line with CR LF as the writer does, the last one included, so {"<C>", "</C>"} gives
// "<C>\r\n</C>\r\n".
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + "\r\n";
    return text;
}

TEST(ConfigWriter, DocumentedExample)
{
    config_list cfg("Config");
    // EnsureValue creates the missing Settings container on its way, and the stored type follows
    // the Variant: int here, str below.
    cfg.EnsureValue("Settings/NamingPolicy", Variant(1));
    cfg.EnsureValue("Settings/LastInputFolder", Variant("/home/me/My Files"));
    // The blank inside the folder name is written as the decimal code &#32;.
    EXPECT_EQ(cfg.SaveToString(), Lines({"<Config>", "  <Settings>", "    <NamingPolicy type=\"int\">1</NamingPolicy>",
                                         "    <LastInputFolder type=\"str\">/home/me/My&#32;Files</LastInputFolder>",
                                         "  </Settings>", "</Config>"}));
}

TEST(ConfigWriter, WhatIsLeftOut)
{
    config_list cfg("Config");
    // A tree holding only its root saves to no text at all, not even the root element.
    EXPECT_EQ(cfg.SaveToString(), "");
    // A CFG_NONE value is left out, yet having any child already makes the root element appear.
    cfg.AddValue("Empty", Variant(), CFG_NONE);
    EXPECT_EQ(cfg.SaveToString(), Lines({"<Config>", "</Config>"}));
    // A value with an empty name is left out whatever its type.
    cfg.AddValue("", Variant(5), CFG_INT);
    cfg.AddChildAndSelect("Box");
    // Box keeps its open and close tags even though its only child is left out.
    cfg.AddValue("Gone", Variant(), CFG_NONE);
    EXPECT_EQ(cfg.SaveToString(), Lines({"<Config>", "  <Box>", "  </Box>", "</Config>"}));
    // It reads back as an empty container.
    config_list back("Config");
    back.LoadFromString(cfg.SaveToString());
    // The loaded root dumps with its own name as text value, unlike a root built in code, which
    // dumps as 0i.
    EXPECT_EQ(Dump(*back.Root()), "Config:0='Config'\n  Box:0=0i\n");
}

TEST(ConfigWriter, ValueTexts)
{
    // Each case gives a value, the type it is stored under and the exact text expected between the
    // tags. Reals take only the digits the cases show: 0.1 stays 0.1 while 1/3 needs sixteen. 1e20
    // has no exponent and 1e-20 has one, and infinity and NaN give empty text. Blank, CR, LF,
    // markup characters, quotes, tab and byte 0xFF become decimal codes, while the three bytes
    // after 0xFF and a backslash pass unchanged. Bytes are upper-case hex, two digits each.
    const struct {
        Variant value;
        int32_t type;
        const char* text;
    } cases[] = {
        {true, CFG_BOOL, "1"},
        {false, CFG_BOOL, "0"},
        {-12, CFG_INT, "-12"},
        {int64_t(5000000000), CFG_INT, "5000000000"}, // never cut to 32 bits
        {INT64_MIN, CFG_INT, "-9223372036854775808"},
        {1.5, CFG_REAL, "1.5"},
        {25.0, CFG_REAL, "25"},
        {30000.0 / 1001.0, CFG_REAL, "29.97002997002997"},
        {0.1, CFG_REAL, "0.1"},
        {1e20, CFG_REAL, "100000000000000000000"},
        // What 15 decimals would not give back is written exactly.
        {1.0 / 3.0, CFG_REAL, "0.3333333333333333"},
        {1e-20, CFG_REAL, "1e-20"},
        {-2.5e-16, CFG_REAL, "-2.5e-16"},
        {-0.125, CFG_REAL, "-0.125"},
        {7, CFG_REAL, "7"},
        {std::numeric_limits<double>::infinity(), CFG_REAL, ""},
        {std::numeric_limits<double>::quiet_NaN(), CFG_REAL, ""},
        {"", CFG_STR, ""},
        {" \r\n<&>", CFG_STR, "&#32;&#13;&#10;&#60;&#38;&#62;"},
        {"\"'\t\xFF\xC8\xC3\xA4", CFG_STR, "&#34;&#39;&#9;&#255;\xC8\xC3\xA4"},
        {"C:\\x", CFG_STR, "C:\\x"},
        {var_bytes{0x0A, 0xFF}, CFG_BIN, "0AFF"},
        {var_bytes{}, CFG_BIN, ""},
    };
    for (const auto& c : cases) {
        config_list cfg("C");
        cfg.AddValue("V", c.value, c.type);
        // The expected text is the whole document, so the type attribute from Config_TypeName and
        // the CR LF endings are checked for every case.
        std::string want = std::string("<C>\r\n  <V type=\"") + Config_TypeName(c.type) + "\">" + c.text + "</V>\r\n</C>\r\n";
        EXPECT_EQ(cfg.SaveToString(), want) << c.text;
    }
}

TEST(ConfigWriter, LongByteArraysGoOnLinesOfTheirOwn)
{
    config_list cfg("C");
    cfg.AddChildAndSelect("Box");
    // 65 bytes make 130 hex digits, so the element opens on its own line. The first 64 bytes
    // follow as one run of 128 digits and the last byte goes on a second line, each line one level
    // deeper than the tag.
    var_bytes bytes(65, 0xAB);
    // A different last byte shows where the second line begins.
    bytes[64] = 0x01;
    cfg.AddValue("B", Variant(bytes), CFG_BIN);
    std::string text = cfg.SaveToString();
    std::string run;
    for (int i = 0; i < 64; ++i)
        run += "AB";
    EXPECT_EQ(text, Lines({"<C>", "  <Box>", "    <B type=\"bin\">", ("      " + run).c_str(), "      01", "    </B>",
                           "  </Box>", "</C>"}));
    config_list back("C");
    back.LoadFromString(text);
    // The reader skips the line breaks and blanks between hex digits, so the bytes come back
    // identical.
    EXPECT_TRUE(back.ReadValue("Box/B", Variant(var_bytes{})).Identical(Variant(bytes)));
}

// A typed node that has children is written as a plain container, so the
// whole text still reads back.
TEST(ConfigWriter, TypedNodeWithChildrenReadsBack)
{
    config_list cfg("Config");
    cfg.AddValue("Parent", Variant(5), CFG_INT);
    // With false, SelectPath selects the existing Parent without creating anything, so Kid lands
    // under a node that also holds a value.
    cfg.SelectPath("Parent", false);
    cfg.AddValue("Kid", Variant("k"), CFG_STR);
    cfg.SelectRoot();
    cfg.AddValue("After", Variant(1), CFG_INT);
    std::string text = cfg.SaveToString();
    EXPECT_EQ(text, Lines({"<Config>", "  <Parent>", "    <Kid type=\"str\">k</Kid>", "  </Parent>",
                           "  <After type=\"int\">1</After>", "</Config>"}));
    config_list back("Config");
    back.LoadFromString(text);
    // Parent's 5 is not written, so it reads back as a 0i container, and After keeps its value
    // because the reader resumes correctly after the nested close.
    EXPECT_EQ(Dump(*back.Root()), "Config:0='Config'\n  Parent:0=0i\n    Kid:4='k'\n  After:2=1i\n");
}

TEST(ConfigWriter, MismatchedValueRaises)
{
    config_list cfg("Config");
    // The writer converts each value to its declared type. Text that is no number raises
    // variant_error, while "12" below is written as the int 12.
    cfg.AddValue("N", Variant("not a number"), CFG_INT);
    EXPECT_THROW(cfg.SaveToString(), variant_error);
    config_list ok("Config");
    ok.AddValue("N", Variant("12"), CFG_INT);
    EXPECT_EQ(ok.SaveToString(), Lines({"<Config>", "  <N type=\"int\">12</N>", "</Config>"}));
}

// One reader case; name only labels the trace of a failing case.
struct ReadCase {
    const char* name;
    std::string text;
    const char* dump;  // the tree below the root, as Dump writes it
    const char* error; // the reader's error text, "" for none
};

// Every rule of the reader: what the tree holds afterwards and which error
// the reader recorded.
TEST(ConfigReader, Rules)
{
    const std::string head = "<Config>\r\n";
    const std::string tail = "</Config>\r\n";
    // A bool word, an int with letters, a real with a comma or an unknown type drops just that
    // value, records no error, and later elements are still read. An odd hex count or a stray hex
    // char drops the value and records an error. Only decimal codes are decoded and &amp; stays as
    // written. A code above 255 or a missing semicolon empties the string and records a position.
    // Structure errors keep whatever was read before them.
    const ReadCase cases[] = {
        {"empty text", "", "", ""},
        {"container and values",
         head + "  <S>\r\n    <A type=\"int\">1</A>\r\n    <B type=\"bool\">0</B>\r\n  </S>\r\n" + tail,
         "  S:0=0i\n    A:2=1i\n    B:1=false\n", ""},
        {"bool with blanks", head + "<B type=\"bool\"> 1 </B>" + tail, "  B:1=true\n", ""},
        {"bool word", head + "<B type=\"bool\">true</B><C type=\"int\">3</C>" + tail, "  C:2=3i\n", ""},
        {"int with blanks", head + "<I type=\"int\"> -12 </I>" + tail, "  I:2=-12i\n", ""},
        {"int with letters", head + "<I type=\"int\">12abc</I><J type=\"int\">4</J>" + tail, "  J:2=4i\n", ""},
        {"int 64 bits", head + "<I type=\"int\">-5000000000</I>" + tail, "  I:2=-5000000000i\n", ""},
        {"real", head + "<R type=\"real\">1.5e2</R>" + tail, "  R:3=150r\n", ""},
        {"real with comma", head + "<R type=\"real\">1,5</R>" + tail, "", ""},
        {"type name case", head + "<I type=\"INT\">7</I>" + tail, "  I:2=7i\n", ""},
        {"empty type name", head + "<I type=\"\">\r\n<J type=\"int\">7</J></I>" + tail, "  I:0=0i\n    J:2=7i\n", ""},
        {"unknown type", head + "<D type=\"date\">2024</D><E type=\"int\">5</E>" + tail, "  E:2=5i\n", ""},
        {"comment in value", head + "<I type=\"int\">1<!-- note -->2</I>" + tail, "  I:2=12i\n", ""},
        {"comment never ends", head + "<I type=\"int\">1<!-- note", "  I:2=1i\n", "Parser error at position 35"},
        {"escapes", head + "<S type=\"str\">a&#32;b&amp;&#255;</S>" + tail, "  S:4='a b&amp;\xFF'\n", ""},
        {"bad escape code", head + "<S type=\"str\">x&#300;y</S>" + tail, "  S:4=''\n",
         "Invalid escape code. Pos: 7"},
        {"escape without end", head + "<S type=\"str\">x&#32</S>" + tail, "  S:4=''\n",
         "Invalid escape sequence. Pos: 6"},
        {"empty str", head + "<S type=\"str\"></S>" + tail, "  S:4=''\n", ""},
        {"hex", head + "<B type=\"bin\">0A ff</B>" + tail, "  B:5=x0AFF\n", ""},
        {"hex odd", head + "<B type=\"bin\">ABC</B>" + tail, "", "Odd number of hex characters detected"},
        {"hex letters", head + "<B type=\"bin\">0G12</B>" + tail, "  B:5=x0000\n", ""},
        {"hex bad char", head + "<B type=\"bin\">0A-1</B>" + tail, "", "Invalid char detected in \"0A-1\""},
        {"hex empty", head + "<B type=\"bin\"></B>" + tail, "", ""},
        {"names ignore case", head + "<S>\r\n<A type=\"int\">1</a></s>" + tail, "  S:0=0i\n    A:2=1i\n", ""},
        {"text around is ignored", "junk<Config>x<A type=\"int\">1</A>y</Config>more<B type=\"int\">2</B>",
         "  A:2=1i\n", ""},
        {"other root name", "<Other>\r\n<A type=\"int\">1</A>\r\n</Other>\r\n", "  A:2=1i\n",
         "Closing name invalid. Expected \"Config\", got \"Other\". Pos: 38"},
        {"missing root close", head + "<A type=\"int\">1</A>\r\n<B type=\"int\">2</B>\r\n", "  A:2=1i\n  B:2=2i\n",
         "Parser error at position 53"},
        {"cut inside an element", head + "<A type=\"int\">1</A><B type=\"int\">2</B", "  A:2=1i\n  B:2=2i\n",
         "Parser error at position 48"},
        {"comment between elements", head + "<!-- c --><A type=\"int\">1</A>" + tail, "",
         "Parser error at position 12"},
        {"wrong closing name", head + "<A type=\"int\">1</B>" + tail, "  A:2=1i\n",
         "Closing name invalid. Expected \"A\", got \"B\". Pos: 29"},
        {"value without type", head + "<A kind=\"int\">1</A>", "", "Value without type. Pos: 30"},
        // "type" is looked for up to the end of the text, not only in the tag.
        {"type far away", head + "<A kind>1</A><B type=\"int\">2</B>" + tail, "  A:2=2i\n",
         "Closing name invalid. Expected \"A\", got \"B\". Pos: 42"},
        {"no equals", head + "<A type \"int\">1</A>" + tail, "", "Parser error at position 19"},
        {"no quote", head + "<A type=int>1</A>" + tail, "", "Parser error at position 19"},
        {"blank before >", head + "<A type=\"int\">1</A >" + tail, "  A:2=1i\n", "Parser error at position 29"},
        {"closing at end", head + "</", "", "Parser error at position 13"},
        {"empty name", head + "< >" + tail, "", "Parser error at position 13"},
        {"typed root", "<Config type=\"int\">5</Config>", "  Config:2=5i\n", "Parser error at position 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case, so no case sees another's nodes.
        config_node root("Config", Variant(0), CFG_NONE);
        import_xml reader;
        reader.Parse(c.text, root);
        std::string dump = Dump(root);
        // Dump's first line is the root itself, so dropping it leaves only what the text added.
        dump = dump.substr(dump.find('\n') + 1); // below the root
        EXPECT_EQ(dump, c.dump);
        EXPECT_EQ(reader.error_text, c.error);
        // The flag must be set exactly when some error text was recorded.
        EXPECT_EQ(reader.error, std::string(c.error) != "");
    }
}

TEST(ConfigReader, NestingIsLimited)
{
    // Every level holds a value and the next level.
    std::string text;
    const int levels = 300;
    for (int i = 0; i < levels; ++i)
        text += "<N" + std::to_string(i) + "><v type=\"int\">" + std::to_string(i) + "</v>";
    for (int i = levels - 1; i >= 0; --i)
        text += "</N" + std::to_string(i) + ">";
    config_list cfg("N0");
    import_xml reader;
    reader.Parse(text, *cfg.Root());
    EXPECT_TRUE(reader.error);
    // rfind with start 0 only matches at the front, so this checks the prefix.
    EXPECT_EQ(reader.error_text.rfind("Parser error at position ", 0), 0u) << reader.error_text;
    // What was read before stays: the root and 255 levels below it.
    int depth = 0;
    const config_node* n = cfg.Root();
    // Walks N1, N2 and on while the next level exists; depth counts the levels kept under the root
    // N0.
    while (n->IndexOfChild("N" + std::to_string(depth + 1)) >= 0) {
        n = n->ChildNode(n->IndexOfChild("N" + std::to_string(depth + 1)));
        ++depth;
    }
    // So the root plus kMaxDepth - 1 levels survive, kMaxDepth levels in all.
    EXPECT_EQ(depth, import_xml::kMaxDepth - 1);
    EXPECT_TRUE(cfg.ReadValue("/N1/N2/v", Variant(-1)).Identical(Variant(2)));
    // The tree that was kept writes and reads back whole.
    const std::string saved = cfg.SaveToString();
    config_list back("N0");
    import_xml again;
    again.Parse(saved, *back.Root());
    EXPECT_FALSE(again.error) << again.error_text;
    // The cut tree lies within the limit, so it parses cleanly and writes the same text again.
    EXPECT_TRUE(back.SaveToString() == saved);
}

TEST(ConfigReader, LoadLeavesRootSelected)
{
    config_list cfg("Config");
    cfg.SelectPath("A/B", true);
    // The text lacks the root close, yet the A/B tree built before is replaced. The root ends up
    // selected instead of the B node that SelectPath created and selected.
    cfg.LoadFromString("<Config><X type=\"int\">1</X>");
    EXPECT_EQ(cfg.Current(), cfg.Root());
    EXPECT_EQ(Dump(*cfg.Root()), "Config:0='Config'\n  X:2=1i\n");
}

TEST(ConfigRoundTrip, EveryKind)
{
    config_list cfg("Config");
    cfg.SelectPath("Settings", true);
    cfg.AddValue("Flag", Variant(true), CFG_BOOL);
    cfg.AddValue("Off", Variant(false), CFG_BOOL);
    // -9000000000 needs more than 32 bits.
    cfg.AddValue("Count", Variant(int64_t(-9000000000)), CFG_INT);
    cfg.AddValue("Rate", Variant(29.97), CFG_REAL);
    cfg.AddValue("Tiny", Variant(0.000000000000001), CFG_REAL);
    cfg.AddValue("Path", Variant("/home/j\xC3\xBCrgen/Episode 1: Pilot & <more>.mkv"), CFG_STR);
    // Length 10 is given explicitly so all control bytes, 0xFE and 0xFF go in.
    cfg.AddValue("Controls", Variant(std::string("\x01\x02\t\r\n \x7F\xFE\xFF", 10)), CFG_STR);
    cfg.AddValue("Empty", Variant(""), CFG_STR);
    // Each byte value appears once, so the 256-byte blob spans several hex lines.
    var_bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    cfg.AddValue("Blob", Variant(all), CFG_BIN);
    cfg.SelectRoot();
    // GetNode with true creates both levels, and EnsureValue then adds FormatId inside Profile1.
    cfg.GetNode("CustomProfiles/Profile1", true);
    cfg.EnsureValue("CustomProfiles/Profile1/FormatId", Variant(36));

    const std::string text = cfg.SaveToString();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_EQ(text[i - 1], '\r') << "every line ends in CR LF";
        }
    }
    config_list back("Config");
    back.LoadFromString(text);
    // Only the root line may differ, since the loaded root carries its name as text and the built
    // one 0i. Every value below must match exactly, reals and bytes included.
    EXPECT_EQ(Dump(*back.Root()), Dump(*cfg.Root()).replace(0, std::string("Config:0=0i").size(), "Config:0='Config'"));
    // Writing the loaded tree gives the same text byte for byte.
    EXPECT_EQ(back.SaveToString(), text);
}

} // namespace
