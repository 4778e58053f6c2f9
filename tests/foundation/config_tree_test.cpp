/*
 * Tests the parts beneath the configuration store. These are string_buffer with its one-based
 * write position and growth rule, base_node child ownership and freeing, and config_list path
 * lookup and selection. It also covers typed config_node values, ReadValue and EnsureValue, and
 * the text helper routines. The merge tests build trees with ConfigTree and compare them as Dump
 * text, so names, types and values must match node for node.
 */
#include "Kalv_Classes.h"
#include "Kalv_Config.h"
#include "config_dump.h"

#include <gtest/gtest.h>

namespace {

TEST(StringBuffer, WritesAndPositions)
{
    string_buffer b;
    // Positions are one-based. An empty buffer stands at 1 and holds no storage until the first
    // append, which reserves 512.
    EXPECT_EQ(b.Pos(), 1);
    EXPECT_EQ(b.Capacity(), 0);
    b.Append("abc");
    EXPECT_EQ(b.Text(), "abc");
    EXPECT_EQ(b.Pos(), 4);
    EXPECT_EQ(b.Capacity(), 512);
    // SetPos clamps to the range 1 to Length + 1, so 0 becomes 1 and 100 becomes 4 for the
    // three-character text.
    b.SetPos(0);
    EXPECT_EQ(b.Pos(), 1);
    b.SetPos(100);
    EXPECT_EQ(b.Pos(), 4);

    string_buffer c;
    c.Append("abcdef");
    c.SetPos(3);
    // Appending at a position inside the text overwrites from there and drops the rest: "abcdef"
    // at 3 plus "X" gives "abX".
    c.Append("X");
    EXPECT_EQ(c.Text(), "abX");
    EXPECT_EQ(c.Pos(), 4);

    string_buffer d;
    d.Append("abcdef");
    // Cutting the length also pulls the position back to just past the new end, here 3.
    d.SetLength(2);
    EXPECT_EQ(d.Text(), "ab");
    EXPECT_EQ(d.Pos(), 3);

    string_buffer e;
    // AppendPart takes a one-based start and clamps the count, so start 4 with count 10 from
    // "hello" gives "lo". A start of 0, a start past the end or a count of zero adds nothing.
    e.AppendPart("hello", 4, 10);
    EXPECT_EQ(e.Text(), "lo");
    e.AppendPart("hello", 0, 3);
    e.AppendPart("hello", 6, 1);
    e.AppendChars('-', 0);
    e.AppendChars('-', 2);
    e.AppendBuf("xyz", 2);
    EXPECT_EQ(e.Text(), "lo--xy");
}

TEST(StringBuffer, GrowthRule)
{
    string_buffer b;
    // Growth reserves one and a half times the needed length. 600 gives 900, and 900 still fits.
    // 901 gives 901 * 3 / 2 = 1351.
    b.AppendChars('a', 600);
    EXPECT_EQ(b.Capacity(), 900);
    b.AppendChars('b', 300);
    EXPECT_EQ(b.Capacity(), 900);
    b.AppendChars('c', 1);
    EXPECT_EQ(b.Capacity(), 1351);
    EXPECT_EQ(b.Length(), 901);
}

// A child that records its id in a shared list when destroyed, so the test can see which children
// a call freed.
class Counted : public base_node {
public:
    explicit Counted(int id, std::vector<int>* freed) : id(id), freed(freed) {}
    ~Counted() override { freed->push_back(id); }
    int id;
    std::vector<int>* freed;
};

TEST(BaseNode, DeleteChildrenRanges)
{
    std::vector<int> freed;
    base_node root;
    for (int i = 0; i < 5; ++i)
        root.InsertChild(root.ChildCount(), std::make_unique<Counted>(i, &freed));
    // DeleteChildren takes a start index and a count. Removing two from index 1 frees ids 1 and 2
    // and leaves 0, 3, 4, so index 1 now holds 3.
    root.DeleteChildren(1, 2);
    EXPECT_EQ(freed.size(), 2u);
    ASSERT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(static_cast<Counted*>(root.Child(1))->id, 3);
    // A count running past the end is clamped to the children that remain. The survivor still
    // points back to root as its parent.
    root.DeleteChildren(1, 10);
    EXPECT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(root.Child(0)->Parent(), &root);
    // Child checks its index on both sides and throws std::out_of_range.
    EXPECT_THROW(root.Child(1), std::out_of_range);
    EXPECT_THROW(root.Child(-1), std::out_of_range);
}

TEST(BaseNode, ClearShrinksAndDeepTreesFree)
{
    base_node root;
    for (int i = 0; i < 300; ++i)
        root.InsertChild(0, std::make_unique<base_node>());
    root.Clear();
    EXPECT_EQ(root.ChildCount(), 0);
    // Clear also gives back child array storage, leaving at most 256 slots after 300 children.
    EXPECT_LE(root.ChildCapacity(), 256u);

    // A chain far deeper than any stack could recurse through.
    auto deep = std::make_unique<base_node>();
    base_node* tip = deep.get();
    for (int i = 0; i < 1000000; ++i) {
        auto next = std::make_unique<base_node>();
        base_node* raw = next.get();
        tip->InsertChild(0, std::move(next));
        tip = raw;
    }
    // Releasing the top node must free the whole million-node chain, and the test passes only if
    // this returns.
    deep.reset();
}

TEST(ConfigTree, PathsAndSelection)
{
    config_list cfg("Config");
    // With true, SelectPath creates the missing node. The second call finds it, so the root still
    // has one child.
    EXPECT_TRUE(cfg.SelectPath("Settings", true));
    cfg.SelectRoot();
    EXPECT_TRUE(cfg.SelectPath("Settings", true));
    cfg.SelectRoot();
    EXPECT_EQ(cfg.Root()->ChildCount(), 1);
    // AddChildAndSelect adds a second child with the same name without looking for the first.
    cfg.AddChildAndSelect("Settings");
    EXPECT_EQ(cfg.Root()->ChildCount(), 2);
    cfg.SelectRoot();
    // Lookup ignores letter case and takes the first match among equal names.
    EXPECT_TRUE(cfg.SelectPath("settings", false));
    EXPECT_EQ(cfg.Current(), cfg.Root()->ChildNode(0));
    // An empty path fails, and so does a missing path without creation. A failed selection leaves
    // the current node where it was.
    EXPECT_FALSE(cfg.SelectPath("", true));
    EXPECT_FALSE(cfg.SelectPath("Missing", false));
    EXPECT_EQ(cfg.Current(), cfg.Root()->ChildNode(0));
    cfg.SelectParent();
    EXPECT_EQ(cfg.Current(), cfg.Root());
    // SelectParent at the root stays at the root.
    cfg.SelectParent();
    EXPECT_EQ(cfg.Current(), cfg.Root());
}

TEST(ConfigTree, CreatingPaths)
{
    config_list cfg("Config");
    cfg.SelectPath("Settings", true);
    // A leading slash starts from the root even though Settings is current. Each node made on the
    // way has type CFG_NONE and a value equal to Variant(0).
    config_node* b = cfg.GetNode("/a/b", true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "b");
    EXPECT_EQ(b->ParentNode()->name, "a");
    EXPECT_EQ(b->ParentNode()->ParentNode(), cfg.Root());
    EXPECT_EQ(b->type, CFG_NONE);
    EXPECT_TRUE(Variant::Equal(b->value, Variant(0)));

    // An empty part between slashes ends the walk. Only x is made, under the current node
    // Settings, and y is not.
    config_node* a = cfg.GetNode("x//y", true);
    EXPECT_EQ(a->name, "x");
    EXPECT_EQ(a->ChildCount(), 0);
    EXPECT_EQ(a->ParentNode()->name, "Settings");
    // "/" alone names the root, and an empty path names the current node.
    EXPECT_EQ(cfg.GetNode("/", false), cfg.Root());
    EXPECT_EQ(cfg.GetNode("", false), cfg.Current());
    bool created = true;
    // FindNode matches "/A/B" to the existing "/a/b" without regard to case. It reports through
    // created whether it had to make the node.
    EXPECT_EQ(cfg.FindNode("/A/B", true, created), b);
    EXPECT_FALSE(created);
    cfg.FindNode("/A/C", true, created);
    EXPECT_TRUE(created);
}

TEST(ConfigTree, ValuesAndTypes)
{
    config_node n("X", Variant(2), CFG_INT);
    // SetValue converts to the node's type. An int node given 2.5 holds the int 2, while a real
    // node given 7 keeps the int 7 as it is.
    n.SetValue(Variant(2.5));
    EXPECT_TRUE(n.value.Identical(Variant(2)));
    config_node r("R", Variant(0.0), CFG_REAL);
    r.SetValue(Variant(7));
    EXPECT_TRUE(r.value.Identical(Variant(7)));
    config_node u("U", Variant(), CFG_NONE);
    // A CFG_NONE node takes its type from a non-empty value and stays CFG_NONE for an empty one.
    u.SetValue(Variant("text"));
    EXPECT_EQ(u.type, CFG_STR);
    config_node e("E", Variant(), CFG_NONE);
    e.SetValue(Variant());
    EXPECT_EQ(e.type, CFG_NONE);
    config_node b("B", Variant(), CFG_BIN);
    // A bin node given text is left empty, but it takes bytes.
    b.SetValue(Variant("no"));
    EXPECT_TRUE(b.value.IsEmpty());
    b.SetValue(Variant(var_bytes{1, 2}));
    EXPECT_EQ(b.value.Bytes().size(), 2u);

    const struct {
        int32_t type;
        Variant zero;
    } zeros[] = {{CFG_BOOL, false}, {CFG_INT, 0}, {CFG_REAL, 0.0}, {CFG_STR, ""}, {CFG_BIN, Variant()}};
    for (const auto& z : zeros) {
        config_node node("N", Variant(99), CFG_NONE);
        // Changing to another type replaces the value with that type's zero, which for bin is an
        // empty value.
        node.SetType(z.type);
        EXPECT_TRUE(node.value.Identical(z.zero)) << z.type;
        node.SetValue(z.zero);
        node.SetType(z.type); // the same type keeps the value
        EXPECT_TRUE(node.value.Identical(z.zero)) << z.type;
    }
    config_node c("C", Variant(5), CFG_INT);
    c.InsertChild(0, std::make_unique<config_node>("k", Variant(1), CFG_INT));
    // Clear on a config_node drops children, type and value but keeps the name.
    c.Clear();
    EXPECT_EQ(c.ChildCount(), 0);
    EXPECT_EQ(c.type, CFG_NONE);
    EXPECT_TRUE(c.value.IsEmpty());
    EXPECT_EQ(c.name, "C");
}

// What ReadValue returns for each kind of stored value and each kind of
// default: the stored value when its kind fits the default's, else the
// default.
TEST(ConfigTree, ReadValueMatrix)
{
    const Variant stored[] = {Variant(), Variant(true), Variant(3), Variant(2.5), Variant("s"), Variant(var_bytes{7})};
    const Variant defaults[] = {Variant(), Variant(false), Variant(1), Variant(1.5), Variant("d"),
                                Variant(var_bytes{9})};
    // want[stored][default]: true = the stored value comes back
    const bool want[6][6] = {
        {false, false, false, false, false, false}, // empty: always the default
        {false, true, false, false, false, false},  // bool
        {false, false, true, true, false, false},   // int: int or real default
        {false, false, false, true, false, false},  // real
        {false, false, false, false, true, false},  // str
        {false, false, false, false, false, true},  // bin
    };
    for (int s = 0; s < 6; ++s) {
        for (int d = 0; d < 6; ++d) {
            config_list cfg("Config");
            // The value is added with CFG_NONE, so the node takes its type from the value.
            cfg.AddValue("X", stored[s], CFG_NONE);
            Variant got = cfg.ReadValue("X", defaults[d]);
            // A stored int also fits a real default and comes back as the int, not converted.
            EXPECT_TRUE(got.Identical(want[s][d] ? stored[s] : defaults[d])) << "stored " << s << " default " << d;
        }
    }
    config_list cfg("Config");
    EXPECT_TRUE(cfg.ReadValue("Missing", Variant(4)).Identical(Variant(4)));
    cfg.GetNode("Made/By/Path", true);
    // A container made by GetNode exists, so ReadValue returns its own value, the int 0, rather
    // than the default 4.
    EXPECT_TRUE(cfg.ReadValue("Made/By", Variant(4)).Identical(Variant(0)));
}

TEST(ConfigTree, EnsureValue)
{
    config_list cfg("Config");
    config_node* n = cfg.EnsureValue("Settings/NamingPolicy", Variant(1));
    EXPECT_EQ(n->type, CFG_INT);
    EXPECT_TRUE(n->value.Identical(Variant(1)));
    n->value = Variant(2);
    // The lookup ignores case and finds the same node. It keeps the changed value 2 because the
    // type already matches.
    EXPECT_EQ(cfg.EnsureValue("settings/namingpolicy", Variant(1)), n);
    EXPECT_TRUE(n->value.Identical(Variant(2)));

    config_node* s = cfg.EnsureValue("Settings/Desc", Variant("x"));
    EXPECT_TRUE(s->value.Identical(Variant("x")));
    // Given an int for a text node, the node switches to CFG_INT and holds 0, not 7: an existing
    // node takes the type but not the value.
    config_node* again = cfg.EnsureValue("Settings/Desc", Variant(7));
    EXPECT_EQ(again, s);
    EXPECT_EQ(s->type, CFG_INT);
    EXPECT_TRUE(s->value.Identical(Variant(0)));
}

// EnsureValue on a node holding each kind, with a value of each kind: the
// node takes the value's type; it keeps its value only when the type was
// already that one, else it holds that type's zero.
TEST(ConfigTree, EnsureValueMatrix)
{
    const Variant values[] = {Variant(true), Variant(3), Variant(2.5), Variant("s"), Variant(var_bytes{7})};
    const int32_t types[] = {CFG_BOOL, CFG_INT, CFG_REAL, CFG_STR, CFG_BIN};
    const Variant zeros[] = {Variant(false), Variant(0), Variant(0.0), Variant(""), Variant()};
    const Variant given[] = {Variant(false), Variant(9), Variant(9.5), Variant("g"), Variant(var_bytes{1, 2})};
    for (int s = 0; s < 5; ++s) {
        for (int g = 0; g < 5; ++g) {
            config_list cfg("Config");
            cfg.AddValue("X", values[s], types[s]);
            config_node* n = cfg.EnsureValue("X", given[g]);
            SCOPED_TRACE(testing::Message() << "stored " << s << " given " << g);
            EXPECT_EQ(n->type, types[g]);
            EXPECT_TRUE(n->value.Identical(s == g ? values[s] : zeros[g]));
        }
        config_list fresh("Config");
        // On a path that does not exist yet, the node is made holding the given value and its
        // type.
        config_node* made = fresh.EnsureValue("A/B", values[s]);
        EXPECT_EQ(made->type, types[s]);
        EXPECT_TRUE(made->value.Identical(values[s]));
    }
}

TEST(ConfigText, ModuleRoutines)
{
    int32_t pos = 1;
    // Config_FindFrom searches from the one-based pos up to a limit and leaves pos at the match,
    // here 3 for "-->" in "ab-->c".
    EXPECT_TRUE(Config_FindFrom("-->", "ab-->c", pos, 100));
    EXPECT_EQ(pos, 3);
    pos = 4;
    // On failure pos moves to one past the end, 7 for this six-character text. An empty pattern
    // never matches.
    EXPECT_FALSE(Config_FindFrom("-->", "ab-->c", pos, 100));
    EXPECT_EQ(pos, 7);
    pos = 1;
    EXPECT_FALSE(Config_FindFrom("", "abc", pos, 100));
    EXPECT_EQ(pos, 4);
    pos = 1;
    // The limit 2 stops the search before "c" at position 3.
    EXPECT_FALSE(Config_FindFrom("c", "abc", pos, 2));

    std::string text = "abcdef";
    // With true, a prefix that differs only in case matches and is cut off. An empty prefix
    // matches and cuts nothing, and a prefix longer than the text fails.
    EXPECT_TRUE(Config_StartsWithText(text, "ABC", true));
    EXPECT_EQ(text, "def");
    EXPECT_TRUE(Config_StartsWithText(text, "", true));
    EXPECT_EQ(text, "def");
    EXPECT_FALSE(Config_StartsWithText(text, "defg", false));

    pos = 1;
    // Each call returns the part up to the next slash and moves pos past it. A double slash yields
    // an empty part. After the last part pos is 8, one past the end, and further calls return
    // empty.
    EXPECT_EQ(Config_NextPathPart("a/bc//d", pos), "a");
    EXPECT_EQ(Config_NextPathPart("a/bc//d", pos), "bc");
    EXPECT_EQ(Config_NextPathPart("a/bc//d", pos), "");
    EXPECT_EQ(Config_NextPathPart("a/bc//d", pos), "d");
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(Config_NextPathPart("a/bc//d", pos), "");
    // A path is absolute only when it starts with a slash.
    EXPECT_TRUE(Config_IsAbsolutePath("/x"));
    EXPECT_FALSE(Config_IsAbsolutePath("x/"));
    EXPECT_FALSE(Config_IsAbsolutePath(""));
}

// The three-way merge of two writers' trees: what `ours` changed since
// `base` wins, everything else comes from `theirs`.
struct merge_case {
    const char* name;
    const char* base;
    const char* ours;
    const char* theirs;
    const char* merged;
};

TEST(ConfigMerge, OursWinsWhereItChangedTheRestComesFromTheirs)
{
    // When both sides add nodes, theirs' new node comes before ours'. Equal names are paired by
    // their order among the siblings.
    const merge_case cases[] = {
        {"unchanged here: theirs as it is", "<A type=\"int\">1</A><B type=\"int\">1</B>",
         "<A type=\"int\">1</A><B type=\"int\">1</B>", "<A type=\"int\">2</A><C type=\"str\">c</C>",
         "<A type=\"int\">2</A><C type=\"str\">c</C>"},
        {"a value changed here", "<A type=\"int\">1</A><B type=\"int\">1</B>",
         "<A type=\"int\">5</A><B type=\"int\">1</B>", "<A type=\"int\">1</A><B type=\"int\">7</B>",
         "<A type=\"int\">5</A><B type=\"int\">7</B>"},
        {"changed on both sides: ours", "<A type=\"int\">1</A>", "<A type=\"int\">5</A>",
         "<A type=\"int\">7</A>", "<A type=\"int\">5</A>"},
        {"a type change is a change", "<A type=\"int\">1</A>", "<A type=\"str\">1</A>", "<A type=\"int\">7</A>",
         "<A type=\"str\">1</A>"},
        {"added on both sides", "<S><A type=\"int\">1</A></S>",
         "<S><A type=\"int\">1</A><New type=\"int\">2</New></S>",
         "<S><A type=\"int\">1</A><Other type=\"int\">3</Other></S>",
         "<S><A type=\"int\">1</A><Other type=\"int\">3</Other><New type=\"int\">2</New></S>"},
        {"deleted here", "<A type=\"int\">1</A><B type=\"int\">1</B>", "<A type=\"int\">1</A>",
         "<A type=\"int\">1</A><B type=\"int\">1</B>", "<A type=\"int\">1</A>"},
        {"deleted there stays deleted", "<A type=\"int\">1</A><B type=\"int\">1</B>",
         "<A type=\"int\">1</A><B type=\"int\">1</B>", "<A type=\"int\">1</A>", "<A type=\"int\">1</A>"},
        {"changed here, deleted there: ours", "<S><A type=\"int\">1</A></S>", "<S><A type=\"int\">2</A></S>",
         "", "<S><A type=\"int\">2</A></S>"},
        {"deep: one key each", "<S><T><A type=\"int\">1</A><B type=\"int\">1</B></T></S>",
         "<S><T><A type=\"int\">2</A><B type=\"int\">1</B></T></S>",
         "<S><T><A type=\"int\">1</A><B type=\"int\">3</B></T></S>",
         "<S><T><A type=\"int\">2</A><B type=\"int\">3</B></T></S>"},
        {"names paired ignoring letter case", "<s><a type=\"int\">1</a></s>", "<S><A type=\"int\">2</A></S>",
         "<s><a type=\"int\">1</a><b type=\"int\">4</b></s>", "<S><A type=\"int\">2</A><b type=\"int\">4</b></S>"},
        {"equal names paired in order", "<P type=\"int\">1</P><P type=\"int\">2</P>",
         "<P type=\"int\">1</P><P type=\"int\">5</P>", "<P type=\"int\">9</P><P type=\"int\">2</P>",
         "<P type=\"int\">9</P><P type=\"int\">5</P>"},
    };
    for (const merge_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = ConfigTree(c.base);
        const auto ours = ConfigTree(c.ours);
        const auto theirs = ConfigTree(c.theirs);
        const auto merged = Config_Merge(base.get(), ours.get(), theirs.get());
        // ASSERT_NE ends the case before Dump would dereference a null result.
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(Dump(*merged), Dump(*ConfigTree(c.merged)));
    }
    // A node that is missing on the other side comes from ours; one deleted
    // here does not come back.
    const auto ours = ConfigTree("<A type=\"int\">1</A>");
    // With no base and no theirs, the merge is a copy of ours.
    EXPECT_EQ(Dump(*Config_Merge(nullptr, ours.get(), nullptr)), Dump(*ours));
    // With ours null while base has the node, the node counts as deleted here, so the result is
    // nullptr even though theirs still holds it.
    EXPECT_EQ(Config_Merge(ours.get(), nullptr, ours.get()), nullptr);
}

TEST(ConfigMerge, CopyAndSameContent)
{
    const auto a = ConfigTree("<S><A type=\"real\">1.5</A><B type=\"bin\">0A0B</B></S><E></E>");
    // Config_Copy copies deeply: changing a value in the copy leaves a unchanged and makes the two
    // differ.
    const auto copy = Config_Copy(*a);
    EXPECT_EQ(Dump(*copy), Dump(*a));
    EXPECT_TRUE(Config_SameContent(*a, *copy));
    copy->ChildNode(0)->ChildNode(0)->value = Variant(2.5);
    EXPECT_FALSE(Config_SameContent(*a, *copy));
    // SameContent compares names with their letter case and also compares types, unlike merge
    // pairing. Two empty trees count as the same.
    EXPECT_FALSE(Config_SameContent(*ConfigTree("<A type=\"int\">1</A>"), *ConfigTree("<a type=\"int\">1</a>")));
    EXPECT_FALSE(Config_SameContent(*ConfigTree("<A type=\"int\">1</A>"), *ConfigTree("<A type=\"real\">1</A>")));
    EXPECT_TRUE(Config_SameContent(*ConfigTree(""), *ConfigTree("")));
}

} // namespace
