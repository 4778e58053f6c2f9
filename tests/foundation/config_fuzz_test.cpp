// Random and mutated texts through the configuration reader and writer, in
// the normal build: no crash, no hang, and what the writer makes reads back.
#include "config_round_trip.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Fragments of the configuration text that the generators splice in. They include tag marks, each
// type attribute, character references, comment marks, names, line ends, numbers, a non-hex "G"
// and a high byte.
const char* const kTokens[] = {"<",          ">",          "</",        "/>",      " type=\"int\"", " type=\"str\"",
                               " type=\"bin\"", " type=\"real\"", " type=\"bool\"", "type",  "=",  "\"",
                               "&#",         ";",          "&#32;",     "&#300;",  "<!--",        "-->",
                               "Config",     "Settings",   "a",         "\r\n",    " ",           "0",
                               "1",          "-",          "1e5",       "FF",      "G",           "\xFF"};

// Builds a writer-made text with one value of each kind, so mutations start from valid input. The
// values include text with "&" and "<" to escape, a 70-byte blob and an empty string.
std::string Seed()
{
    config_list cfg("Config");
    cfg.EnsureValue("Settings/NamingPolicy", Variant(1));
    cfg.EnsureValue("Settings/LastInputFolder", Variant("/home/me/My Files & <more>"));
    cfg.EnsureValue("Settings/AutoExplore", Variant(true));
    cfg.EnsureValue("CustomProfiles/Profile1/VideoFrameRate", Variant(29.97));
    cfg.EnsureValue("CustomProfiles/Profile1/Blob", Variant(var_bytes(70, 0x5A)));
    cfg.EnsureValue("CustomProfiles/Profile1/Desc", Variant(""));
    return cfg.SaveToString();
}

std::string Mutate(std::string text, std::mt19937& rng)
{
    std::uniform_int_distribution<int> op(0, 5);
    const int steps = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int i = 0; i < steps; ++i) {
        // at may equal text.size(), so inserts can land at the end. The byte flip clamps at to the
        // last byte. erase, resize and substr accept an index equal to the size without throwing.
        size_t at = text.empty() ? 0 : std::uniform_int_distribution<size_t>(0, text.size())(rng);
        switch (op(rng)) {
        case 0: // flip a byte
            if (!text.empty())
                text[std::min(at, text.size() - 1)] = static_cast<char>(rng());
            break;
        case 1: // insert a token
            text.insert(at, kTokens[rng() % std::size(kTokens)]);
            break;
        case 2: // delete a run
            text.erase(at, std::uniform_int_distribution<size_t>(0, 16)(rng));
            break;
        case 3: // cut the tail
            text.resize(at);
            break;
        case 4: // duplicate a run
            // Copies up to 64 bytes starting at at and inserts them at the same place, doubling a
            // run of tags or text.
            text.insert(at, text.substr(at, std::uniform_int_distribution<size_t>(0, 64)(rng)));
            break;
        default: // nest a container
            text.insert(at, "<N><V type=\"int\">7</V>");
            break;
        }
    }
    return text;
}

TEST(ConfigFuzz, RandomTexts)
{
    // Fixed seeds make each failing input reproducible from its index.
    std::mt19937 rng(20261212);
    for (int i = 0; i < 200; ++i) {
        std::string text;
        const int len = std::uniform_int_distribution<int>(0, 200)(rng);
        for (int k = 0; k < len; ++k)
            text += (rng() % 3 == 0) ? std::string(kTokens[rng() % std::size(kTokens)])
                                     : std::string(1, static_cast<char>(rng()));
        EXPECT_EQ(config_check::Check(text), "") << "input " << i;
    }
}

TEST(ConfigFuzz, MutatedConfigurations)
{
    std::mt19937 rng(7);
    const std::string seed = Seed();
    ASSERT_EQ(config_check::Check(seed), "");
    for (int i = 0; i < 400; ++i) {
        std::string text = Mutate(seed, rng);
        std::string problem = config_check::Check(text);
        EXPECT_EQ(problem, "") << "input " << i << ":\n" << text;
        // Stopping at the first failure keeps the report to one offending text.
        if (!problem.empty())
            break;
    }
}

TEST(ConfigFuzz, DeepAndWide)
{
    std::string deep;
    // 100000 unclosed "<N>" tags nest as deep as the text allows, and Check must still return
    // normally.
    for (int i = 0; i < 100000; ++i)
        deep += "<N>";
    EXPECT_EQ(config_check::Check(deep), "");
    std::string wide = "<Config>";
    for (int i = 0; i < 20000; ++i)
        wide += "<a type=\"int\">" + std::to_string(i) + "</a>";
    EXPECT_EQ(config_check::Check(wide + "</Config>"), "");
    // The last two inputs are long runs of one markup character, first outside a value and then
    // inside one.
    EXPECT_EQ(config_check::Check(std::string(100000, '<')), "");
    EXPECT_EQ(config_check::Check("<Config><a type=\"str\">" + std::string(100000, '&') + "</a></Config>"), "");
}

} // namespace
