/*
 * Checks how templates with bracketed groups are expanded into text. A group names a path,
 * optionally followed by @ and a node to read from, then by a colon and format codes applied from
 * left to right. Expanded text is scanned again, so values may hold groups of their own, within
 * limits on depth, work and output size. The helpers behind this, for format codes, numbered
 * placeholders and key extraction, are also tested directly at the end.
 */
#include "binding/context/ContextList.h"
#include "binding/context/ContextUtils.h"
#include "binding/context/StringUtils.h"
#include "tests/binding/ContextFixture.h"

using namespace Binding;

namespace {
struct Case {
  const char* templ;
  const char* expected;
  bool hasError;
};

class TemplateTest : public ContextTest {
 protected:
  // The base setup runs first because the writes below need its root. Several values exist for one
  // edge: B holds the last key of s.A for nested groups, stray holds malformed placeholders, and
  // open holds a bracket that is never closed.
  void SetUp() override {
    ContextTest::SetUp();
    Root().SetData("lvl_id", 7);
    Root().SetData("name", "abc def");
    Root().SetData("half", 0.5f);
    Root().SetData("big", 1234567);
    Root().SetData("huge", 123456789);
    Root().SetData("neg", -12);
    Root().SetData("negf", -12.6f);
    Root().SetData("frac", "1234.5");
    Root().SetData("blank", "   ");
    Root().SetData("fields", "zero:one:two");
    Root().SetData("pattern", "{0} of {1}");
    Root().SetData("stray", "{0} {5} {x} }{");
    Root().SetData("percent", "%d %s");
    Root().SetData("s.A", "x");
    Root().SetData("s.B", "A");
    Root().SetData("s.TITLE", "Level [/lvl_id]");
    Root().SetData("s.HELLO", "Hello [player.name]");
    Root().SetData("player.name", "Ann");
    Root().SetData("player.cash", 2500);
    Root().SetData("key", "s.A");
    Root().SetData("open", "a [b");
  }
};
}  // namespace

TEST_F(TemplateTest, ExpansionTable) {
  // A missing value becomes a single space and sets the error flag, unless an E code supplies a
  // default. Unmatched brackets are copied through, and number codes leave text that is not a
  // number unchanged.
  const Case cases[] = {
      {"Level [lvl_id]", "Level 7", false},
      {"Level [/lvl_id]", "Level 7", false},
      {"no groups", "no groups", false},
      {"[/s.[/s.B]]", "x", false},
      {"[missing]!", " !", true},
      {"[missing:E=none]", "none", false},
      {"[missing:E-n/a]", "n/a", false},
      {"[name:U]", "ABC DEF", false},
      {"[name:Ul]", "abc def", false},
      {"[name:f]", "abc", false},
      {"[name:Ra_]", "_bc def", false},
      {"[name:R d]", "abcddef", false},
      {"[half:%]", "50.00001", false},
      {"[neg:%]", "-1200", false},  // the nudge is below float precision here
      {"[name:%]", "abc def", false},
      {"[big:,]", "1,234,567", false},
      {"[neg:,]", "-12", false},
      {"[frac:,]", "1,235", false},
      {"[blank:,]", "   ", false},
      {"[name:,]", "abc def", false},
      {"[neg:F]", "-12%", false},
      {"[big:F]", "1,234,567%", false},
      {"[huge:F]", "123,456,789%", false},
      {"[negf:F]", "-13%", false},
      {"[negf:I]", "-12%", false},
      {"[negf:a]", "12.6", false},
      {"[half:i]", "0.5", false},
      {"[lvl_id:i]", "-6", false},
      {"[fields:|1]", "one", false},
      {"[fields:|]", "zero", false},
      {"[fields:|5]", "", false},
      {"[fields:|2U]", "TWO", false},
      {"[pattern:/(3,5)]", "3 of 5", false},
      {"[stray:/(a)]", "a {5} {x} }{", false},
      {"[percent:/(1)]", "%d %s", false},
      {"[pattern:/([lvl_id],10)]", "7 of 10", false},
      {"[name:zz@q]", "abc def", false},
      {"[name@player]", "Ann", false},
      {"[cash@/player:,]", "2,500", false},
      {"[cash@/player:,R,.]", "2.500", false},
      {"[big:,U|]", "1,234,567", false},
      {"[nothing@/player]x", " x", false},  // the group's own error, as an expansion in that node
      {"[HELLO@/s:U]", "HELLO  ", false},  // "[player.name]" read in /s: missing there
      {"[TITLE@/s]!", "Level 7!", false},
      {"[name@nowhere]x", " x", true},
      {"[/s.TITLE]", "Level 7", false},
      {"[s.HELLO]", "Hello Ann", false},
      {"[/[key]]", "x", false},
      {"a [b", "a [b", false},
      {"a ]b", "a ]b", false},
      {"x [lvl_id", "x [lvl_id", false},
      {"[lvl_id] [unclosed", "7 [unclosed", false},
      {"[open]", "a [b", false},
      {"][lvl_id]", "]7", false},
      {"[a][b]", "  ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    // Starts as the opposite of the expected flag, so Process has to write it on success as well
    // as on failure.
    bool hasError = !c.hasError;
    EXPECT_EQ(Root().Process(c.templ, hasError), c.expected);
    EXPECT_EQ(hasError, c.hasError);
  }
}

TEST_F(TemplateTest, CaseCodesMapEveryScript) {
  Root().SetData("fr", "\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris");          // été à Paris
  Root().SetData("ru", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");  // привет
  Root().SetData("vi", "\xC4\x91\xC6\xB0\xE1\xBB\x9Dng");        // đường
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape.
  Root().SetData("bad", "a\xFF" "b");
  EXPECT_EQ(Root().Process("[fr:U]"), "\xC3\x89T\xC3\x89 \xC3\x80 PARIS");
  EXPECT_EQ(Root().Process("[ru:U]"), "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2");
  EXPECT_EQ(Root().Process("[vi:U]"), "\xC4\x90\xC6\xAF\xE1\xBB\x9CNG");
  EXPECT_EQ(Root().Process("[ru:Ul]"), Root().Process("[ru]"));
  EXPECT_EQ(Root().Process("[bad:U]"), "A\xFF" "B") << "broken bytes pass through";
}

TEST_F(TemplateTest, RelativeKeysReadFromTheNodeProcessedOn) {
  Context* player = Root().Exists("player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Process("[name] has [cash:,] ([/lvl_id])"), "Ann has 2,500 (7)");
  // Without the slash, lvl_id is looked up under player only. There is no fallback to the root, so
  // the result is the space for a missing value.
  EXPECT_EQ(player->Process("[lvl_id]"), " ");
}

TEST_F(TemplateTest, MissingValueStopsReexpansion) {
  // The missing value leaves "[x]" built from pieces unexpanded.
  Root().SetData("lb", "[");
  Root().SetData("x", "X");
  // The first pass gives "[x]" from the pieces, then the space in the template, then the space for
  // the missing value. In the next check nothing is missing, so the same "[x]" is scanned again
  // and becomes X.
  EXPECT_EQ(Root().Process("[lb]x] [missing]"), "[x]  ");
  EXPECT_EQ(Root().Process("[lb]x]"), "X");
}

TEST_F(TemplateTest, DeepChainEndsEmptyWithOneError) {
  WriteChain(Root(), "c", 0, 15);
  EXPECT_EQ(Root().Process("[c0]"), "");
  ASSERT_EQ(errors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the quoted string open.
  EXPECT_EQ(errors[0].rfind("Process has recursed too many times, current string: ", 0), 0u) << errors[0];
  // Ten levels are fine.
  errors.clear();
  Root().SetData("d0", "[d1]");
  WriteChain(Root(), "d", 1, 8);
  Root().SetData("d9", "end");
  EXPECT_EQ(Root().Process("[d0]"), "end");
  EXPECT_TRUE(errors.empty());
}

TEST_F(TemplateTest, OneExpansionHasBoundedWorkAndOutputAndOneError) {
  // A value that refers to itself five times grows as 5^10 within the depth cap.
  Root().SetData("x", "[x][x][x][x][x]a");
  std::string out = Root().Process("[[x]]");
  EXPECT_LE(out.size(), Context::PROCESS_OUTPUT_MAX);
  EXPECT_EQ(errors.size(), 1u);
  // Deep nesting is quadratic in its length: the same budget stops it.
  errors.clear();
  Root().SetData("y", "1");
  bool hasError = false;
  // The template is 120,001 bytes long, so the whole work budget is less than nine times its
  // length.
  out = Root().Process(std::string(60000, '[') + "y" + std::string(60000, ']'), hasError);
  EXPECT_TRUE(hasError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Process stopped after 1048576 bytes of work");
  // A value repeated past the output bound is cut there.
  errors.clear();
  Root().SetData("wide", std::string(30000, 'b'));
  // Three copies make 90,000 bytes. The result is cut to exactly the 65536 limit instead of being
  // thrown away, so callers get partial text along with the flag.
  out = Root().Process("[wide][wide][wide]", hasError);
  EXPECT_TRUE(hasError);
  EXPECT_EQ(out.size(), Context::PROCESS_OUTPUT_MAX);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Process stopped: the text grew past 65536 bytes");
  // Ordinary templates stay well inside.
  errors.clear();
  EXPECT_EQ(Root().Process("[wide:U]").size(), 30000u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(TemplateTest, ListCountAndIndexesInTemplates) {
  Context* items = Root().Get("items", NewContextList);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(Root().Process("[items.count]"), "0");
  Root().SetData("items.new.name", "first");
  Root().SetData("items.new.name", "second");
  EXPECT_EQ(Root().Process("[items.count]: [items.1.name]"), "2: second");
}

TEST(StringUtilsTest, DefaultCharactersAreAlsoCodes) {
  // "E=fine" : f keeps the first word, i and n are no numbers, so the text stays.
  EXPECT_EQ(StringUtils::ApplyFormat("a b", "E=fine"), "a");
  std::string d;
  // The default runs from after the equals sign to the next E, which gives xyz. In the last check
  // R takes the E as the character to replace, so no default is found.
  EXPECT_TRUE(StringUtils::FormatDefault("UE=xyzE", d));
  EXPECT_EQ(d, "xyz");
  EXPECT_FALSE(StringUtils::FormatDefault("Ra_U", d));
  EXPECT_FALSE(StringUtils::FormatDefault("RE_", d)) << "an E replaced by R is no default";
}

TEST(StringUtilsTest, CompositeFormatNeverFails) {
  EXPECT_EQ(StringUtils::CompositeFormat("{1}{0}{1}", "a,b"), "bab");
  EXPECT_EQ(StringUtils::CompositeFormat("{", "a"), "{");
  EXPECT_EQ(StringUtils::CompositeFormat("{0", "a"), "{0");
  // The number does not fit in 32 bits; such a placeholder stays as text, like an index with no
  // argument.
  EXPECT_EQ(StringUtils::CompositeFormat("{99999999999}", "a"), "{99999999999}");
  EXPECT_EQ(StringUtils::CompositeFormat("{0:N2}", "a"), "{0:N2}");
  // An empty argument list still counts as one empty argument, so {0} disappears instead of
  // staying. Percent signs have no meaning here.
  EXPECT_EQ(StringUtils::CompositeFormat("%n%s{0}", ""), "%n%s");
}

TEST(ContextUtilsTest, BracketsAndUniqueKeys) {
  // Only text that starts with a bracket is stripped, and whatever follows the closing one is
  // dropped. Other input comes back unchanged.
  EXPECT_EQ(ContextUtils::RemoveContextStringBrackets("[a.b]tail"), "a.b");
  EXPECT_EQ(ContextUtils::RemoveContextStringBrackets("x[a]"), "x[a]");
  EXPECT_EQ(ContextUtils::RemoveContextStringBrackets("[open"), "[open");
  std::vector<std::string> keys{"b"};
  // Keys are added to what the vector already holds, so b is not repeated. Empty and unclosed
  // groups are skipped, and format codes stay part of the key.
  ContextUtils::GetUniqueKeysFromContextString("[a] [b] [] [a] [c:U] [d", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c:U"}));
  // A key ends at the first closing bracket, so a nested group comes back as a fragment.
  EXPECT_EQ(ContextUtils::GetUniqueKeysFromContextString("[x[y]]"), (std::vector<std::string>{"x[y"}));
}
