/*
 * Pins down how values are stored, found and converted through dotted paths in the context tree. A
 * path is walked key by key from the node it is called on, or from the root after a leading slash.
 * Writes and Get create missing maps on the way, while reads, Exists and ClearData leave the tree
 * as it is. The first write fixes the kind of a leaf, and typed reads convert from that kind.
 * Refused writes are checked through the fixture's errors list.
 */
#include <clocale>
#include <cmath>
#include <limits>

#include "binding/context/ContextLeaves.h"
#include "binding/context/ContextList.h"
#include "binding/context/Numbers.h"
#include "tests/binding/ContextFixture.h"

using namespace Binding;

TEST_F(ContextTest, InitMakesRootAndScratchOnce) {
  ASSERT_TRUE(Context::Root);
  ASSERT_TRUE(Context::Scratch);
  EXPECT_EQ(Root().Exists("scratch"), Context::Scratch.get());
  Context::Root->SetData("x", 1);
  Context::Init();
  EXPECT_EQ(Root().GetValueOrElse("x", 0), 1);
}

TEST_F(ContextTest, WriteCreatesMapsAndLeaf) {
  Root().SetData("a.b.c", 1);
  // GetData gives none for a container below the start node, so Exists or GetRawValue is needed to
  // tell a map from a missing key. The empty path differs: it gives the node itself.
  EXPECT_TRUE(Root().GetData("a.b").IsNone());
  Context* ab = Root().Exists("a.b");
  ASSERT_NE(ab, nullptr);
  EXPECT_NE(dynamic_cast<ContextMap*>(ab), nullptr);
  EXPECT_EQ(Root().GetData("a.b.c"), ContextData::Int(1));
  EXPECT_EQ(Root().Exists("a.b.c"), nullptr) << "a leaf is no container";
  EXPECT_EQ(Root().GetRawValue("a.b"), ContextData::Node(ab));
  EXPECT_EQ(Root().GetData(""), ContextData::Node(&Root()));
}

TEST_F(ContextTest, TypedWritesMakeLeavesOfTheirKind) {
  Root().SetData("i", 3);
  Root().SetData("f", 2.5f);
  Root().SetData("s", "text");
  Root().SetData("s2", std::string("more"));
  // A null write still makes a leaf. GetData reads it as none, just like a missing key, so
  // TryGetChild is what tells the two apart.
  Root().SetData("n", nullptr);
  Root().SetData("o", AnyValue::Of(std::string("obj")));
  EXPECT_NE(dynamic_cast<ContextInt*>(Root().TryGetChild("i")), nullptr);
  EXPECT_NE(dynamic_cast<ContextFloat*>(Root().TryGetChild("f")), nullptr);
  EXPECT_NE(dynamic_cast<ContextString*>(Root().TryGetChild("s")), nullptr);
  EXPECT_NE(dynamic_cast<ContextString*>(Root().TryGetChild("s2")), nullptr);
  EXPECT_NE(dynamic_cast<ContextAny*>(Root().TryGetChild("n")), nullptr);
  EXPECT_NE(dynamic_cast<ContextAny*>(Root().TryGetChild("o")), nullptr);
  EXPECT_TRUE(Root().GetData("n").IsNone());
  EXPECT_EQ(*Root().GetData("o").AsAny().As<std::string>(), "obj");
}

TEST_F(ContextTest, AbsolutePathsResolveFromRootOnAnyNode) {
  Root().SetData("lvl_id", 7);
  Context* deep = Root().Get("x.y.z");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->GetValueOrElse("/lvl_id", 0), 7);
  // The slash sends this write to the root, so it lands at top and not at x.y.z.top.
  deep->SetData("/top", "t");
  EXPECT_EQ(Root().GetValueOrElse("top", std::string_view("")), "t");
  EXPECT_EQ(deep->Exists("/x.y"), Root().Exists("x.y"));
  // A key beginning with "/" in the middle of a read restarts at the root too.
  EXPECT_EQ(deep->GetData("nothing./lvl_id").IsNone(), true) << "missing intermediate key fails first";
  Root().SetData("x.y.z.k", 1);
  // The walk stops at k before the absolute key is reached, so the fallback 0 comes back and not
  // the 7 stored at the root.
  EXPECT_EQ(deep->GetValueOrElse("k./lvl_id", 0), 0) << "k is a leaf";
}

TEST_F(ContextTest, KindOfLeafIsFixed) {
  Root().SetData("n", 5);
  Root().SetData("n", "five");
  Root().SetData("n", 5.5f);
  EXPECT_EQ(Root().GetData("n"), ContextData::Int(5));
  // One error for the string and one for the float. Both were refused, and a write of the leaf's
  // own kind still goes through.
  EXPECT_EQ(errors.size(), 2u);
  Root().SetData("n", 6);
  EXPECT_EQ(Root().GetData("n"), ContextData::Int(6));
}

TEST_F(ContextTest, WritesThroughLeafOrEmptyKeyDoNothing) {
  Root().SetData("leaf", 1);
  Root().SetData("leaf.x", 2);
  EXPECT_EQ(Root().GetData("leaf"), ContextData::Int(1));
  EXPECT_EQ(Root().Get("leaf.x"), nullptr);
  // The trailing dot leaves an empty last key: m is created as a container on the way, but the 3
  // is stored nowhere.
  Root().SetData("m.", 3);
  ASSERT_NE(Root().Exists("m"), nullptr);
  EXPECT_TRUE(Root().Exists("m")->Keys().empty());
  // A value written over a container is ignored; the container stays.
  Root().SetData("m", 4);
  EXPECT_NE(Root().Exists("m"), nullptr);
}

TEST_F(ContextTest, UnknownPathsNeverCreateNodes) {
  EXPECT_TRUE(Root().GetData("p.q").IsNone());
  EXPECT_EQ(Root().Exists("p.q"), nullptr);
  int32_t i = 9;
  EXPECT_FALSE(Root().TryGetValue("p.q", i));
  // A failed read sets its output to zero, so a caller cannot keep a default in the variable.
  EXPECT_EQ(i, 0);
  EXPECT_EQ(Root().Exists("p"), nullptr);
  Root().ClearData("p.q");
  EXPECT_EQ(Root().Exists("p"), nullptr);
}

TEST_F(ContextTest, ClearDataRemovesTheLastKey) {
  Root().SetData("a.b", 1);
  Root().SetData("a.c", 2);
  Root().ClearData("a.b");
  EXPECT_TRUE(Root().GetData("a.b").IsNone());
  EXPECT_EQ(Root().GetData("a.c"), ContextData::Int(2));
}

struct ReadCase {
  const char* name;
  ContextData value;
  bool floatOk;
  float asFloat;
  bool intOk;
  int32_t asInt;
  bool stringOk;
  const char* asString;
};

TEST_F(ContextTest, TypedReadsConvertByLeafKind) {
  const float big = 3e10f;
  // Reading a float as int drops the fraction, so -2.75 gives -2, and values beyond the int32
  // range stop at its ends. A string is parsed for number reads, surrounding blanks allowed, but
  // comes back unchanged as text. Where a read fails, the row still expects 0 or the empty string
  // as output.
  const ReadCase cases[] = {
      {"int", ContextData::Int(-42), true, -42.0f, true, -42, true, "-42"},
      {"float", ContextData::Float(2.75f), true, 2.75f, true, 2, true, "2.75"},
      {"negative float truncates toward zero", ContextData::Float(-2.75f), true, -2.75f, true, -2, true, "-2.75"},
      {"float above int range saturates", ContextData::Float(big), true, big, true, 2147483647, true, "3E+10"},
      {"float below int range saturates", ContextData::Float(-big), true, -big, true, -2147483647 - 1, true, "-3E+10"},
      {"numeric string", ContextData::String(" 12.5 "), true, 12.5f, true, 12, true, " 12.5 "},
      {"negative numeric string", ContextData::String("-7.9"), true, -7.9f, true, -7, true, "-7.9"},
      {"word", ContextData::String("abc"), false, 0, false, 0, true, "abc"},
      {"inf is no number", ContextData::String("inf"), false, 0, false, 0, true, "inf"},
      {"object", ContextData::Any(AnyValue::Of(3)), false, 0, false, 0, false, ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Root().SetValueAt("v", c.value);
    float f = -1;
    int32_t i = -1;
    std::string s = "junk";
    EXPECT_EQ(Root().TryGetValue("v", f), c.floatOk);
    EXPECT_FLOAT_EQ(f, c.asFloat);
    EXPECT_EQ(Root().TryGetValue("v", i), c.intOk);
    EXPECT_EQ(i, c.asInt);
    EXPECT_EQ(Root().TryGetValue("v", s), c.stringOk);
    EXPECT_EQ(s, c.asString);
    // A leaf keeps its kind, so without this the float row would be refused by the int leaf of the
    // row before.
    Root().ClearData("v");
  }
}

TEST_F(ContextTest, NanReadAsIntIsZero) {
  Root().SetData("v", std::numeric_limits<float>::quiet_NaN());
  int32_t i = 5;
  // NaN counts as a readable number: the read succeeds with 0, and only the text form shows what
  // was stored.
  EXPECT_TRUE(Root().TryGetValue("v", i));
  EXPECT_EQ(i, 0);
  EXPECT_EQ(Root().Process("[v]"), "NaN");
}

TEST_F(ContextTest, ContainersAndEmptyPathsFailTypedReads) {
  Root().SetData("m.x", 1);
  int32_t i = 3;
  EXPECT_FALSE(Root().TryGetValue("m", i));
  EXPECT_FALSE(Root().TryGetValue("", i));
  EXPECT_EQ(Root().GetValueOrElse("m", 11), 11);
  Root().SetData("empty", "");
  EXPECT_EQ(Root().GetNonEmptyStringOrElse("empty", "fallback"), "fallback");
  // A stored empty string is a real value here; GetNonEmptyStringOrElse is the call that treats it
  // as absent.
  EXPECT_EQ(Root().GetValueOrElse("empty", std::string_view("fallback")), "");
}

TEST_F(ContextTest, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the returned buffer, so the name is copied before
  // switching.
  std::string saved = old ? old : "C";
  // A comma-decimal locale when the system has one; the checks hold either way.
  bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
  Root().SetData("f", 1.5f);
  Root().SetData("s", "1234.25");
  float f = 0;
  EXPECT_TRUE(Root().TryGetValue("s", f));
  EXPECT_FLOAT_EQ(f, 1234.25f);
  EXPECT_EQ(Root().Process("[f] [s:,]"), "1.5 1,234");
  // The locale belongs to the whole process, so later tests would inherit it. The checks above do
  // not abort on failure, so this line is reached.
  std::setlocale(LC_ALL, saved.c_str());
  (void)switched;  // without such a locale installed the checks ran in the C locale
}

TEST_F(ContextTest, InternedKeysAndStringsShareStorage) {
  Root().SetData("name", "shared text");
  // Joined at run time, so equal addresses come from interning and not from the compiler merging
  // literals.
  Root().SetData("other", std::string("shared ") + "text");
  EXPECT_EQ(&Root().GetData("name").AsString(), &Root().GetData("other").AsString());
  EXPECT_EQ(Intern("k1").data(), Intern(std::string("k") + "1").data());
}

TEST_F(ContextTest, ProcessOrElseParsesTheExpansion) {
  Root().SetData("n", 12);
  Root().SetData("w", "abc");
  EXPECT_EQ(Root().ProcessOrElse("[n]", -1), 12);
  EXPECT_EQ(Root().ProcessOrElse("[w]", -1), -1);
  EXPECT_EQ(Root().ProcessOrElse("[missing]", -1), -1);
}

// Only int, float, text, objects and none have a write; other types do not compile.
template <class T>
concept Writable = requires(Context& c, T v) { c.SetData("k", v); };
static_assert(Writable<int32_t> && Writable<float> && Writable<const char*> && Writable<std::string> &&
              Writable<std::string_view> && Writable<AnyValue> && Writable<std::nullptr_t>);
// With these types rejected, a caller has to convert to int32_t or float in plain sight, and no
// wide value is narrowed unnoticed.
static_assert(!Writable<double> && !Writable<bool> && !Writable<int64_t> && !Writable<uint32_t> && !Writable<long double>);

TEST_F(ContextTest, ExistsByKeysAndGetByKeys) {
  Context* made = Root().Get(std::vector<std::string>{"p", "q"});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Root().Exists(std::vector<std::string>{"p", "q"}), made);
  EXPECT_EQ(Root().Exists(std::vector<std::string>{"p", "r"}), nullptr);
  EXPECT_EQ(Root().Exists("p.q"), made);
}
