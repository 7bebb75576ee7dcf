/*
 * Checks turning records into JSON text and back. A record type lists its fields in a static
 * Describe, which hands pairs of name and member pointer to a visitor, so a field left out there
 * is not part of the JSON. The tests cover a full round trip, the error text for damaged input,
 * lenient reading and the size limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "sdk/foundation/Records.h"

using namespace Corvane::Records;

namespace {
// The fields are not in alphabetical order, so a writer that sorted names would fail the exact
// comparison below.
struct Inner {
  std::string zeta = "z";
  int alpha = 1;
  template <class F>
  static void Describe(F& f) {
    // Each call must return something that can be called again, which is what lets the pairs
    // chain. Their order here is the order in the JSON.
    f("zeta", &Inner::zeta)("alpha", &Inner::alpha);
  }
};
// The gap before 2 shows that an enum is written as its value: BIG gives 2, not its position 1.
enum class Kind { NONE = 0, BIG = 2 };
struct Outer {
  int64_t when = 0;
  std::string name;
  Inner inner;
  std::vector<Inner> list;
  std::map<std::string, int> counts;
  float ratio = 0;
  double precise = 0;
  bool on = false;
  Kind kind = Kind::NONE;
  template <class F>
  static void Describe(F& f) {
    f("when", &Outer::when)("name", &Outer::name)("inner", &Outer::inner)("list", &Outer::list)("counts", &Outer::counts)(
        "ratio", &Outer::ratio)("precise", &Outer::precise)("on", &Outer::on)("kind", &Outer::kind);
  }
};
}  // namespace

TEST(Records, JsonHasFieldsByNameInDeclarationOrderWithoutWhiteSpace) {
  Outer o;
  o.when = 1700000000123;
  o.name = "a \"quoted\"\n名";
  o.inner = {"q", 5};
  o.list = {{"x", 2}};
  // The map sorts its keys, so "a" comes out before "b" although it is given second.
  o.counts = {{"b", 2}, {"a", 1}};
  // Must come out as 0.1. Widened to double before printing it would read 0.10000000149011612.
  o.ratio = 0.1f;
  o.precise = 2.5;
  o.on = true;
  o.kind = Kind::BIG;
  EXPECT_EQ(ToJson(o),
            "{\"when\":1700000000123,\"name\":\"a \\\"quoted\\\"\\n名\",\"inner\":{\"zeta\":\"q\",\"alpha\":5},"
            "\"list\":[{\"zeta\":\"x\",\"alpha\":2}],\"counts\":{\"a\":1,\"b\":2},\"ratio\":0.1,\"precise\":2.5,"
            "\"on\":true,\"kind\":2}");
  Outer back = FromJson<Outer>(ToJson(o), "test");
  EXPECT_EQ(back.when, o.when);
  EXPECT_EQ(back.name, o.name);
  EXPECT_EQ(back.inner.zeta, "q");
  EXPECT_EQ(back.list.size(), 1u);
  EXPECT_EQ(back.counts.at("b"), 2);
  EXPECT_EQ(back.ratio, 0.1f);
  EXPECT_TRUE(back.on);
  EXPECT_EQ(back.kind, Kind::BIG);
}

TEST(Records, DamagedTextIsAnErrorNamingTheSourceAndPlace) {
  struct Case {
    std::string text;
    std::string message;  // part of the error text
  };
  // The message carries the path to the bad field, with list positions counted from zero: in
  // list[1].zeta the empty first element is accepted and the second is at fault. 99999999999 does
  // not fit a 32-bit int, and 1e300 fits a double but not a float.
  const Case cases[] = {
      {"{\"name\": \"x\"", "save.bin: not valid JSON"},
      {"", "save.bin: not valid JSON"},
      {"[1, 2]", "save.bin: expected an object"},
      {"{\"name\": 5}", "save.bin: name: expected a string, found 5"},
      {"{\"when\": 1.5}", "save.bin: when: expected an integer"},
      {"{\"inner\": {\"alpha\": \"1\"}}", "save.bin: inner.alpha: expected an integer"},
      {"{\"list\": [{}, {\"zeta\": null}]}", "save.bin: list[1].zeta: expected a string"},
      {"{\"on\": 1}", "save.bin: on: expected true or false"},
      {"{\"counts\": {\"a\": 99999999999}}", "save.bin: counts.a: integer out of range"},
      {"{\"cash\": 5}", "save.bin: unknown field \"cash\""},
      {"{\"ratio\": 1e300}", "save.bin: ratio: number out of range"},
      {std::string(100, '[') + std::string(100, ']'), "nesting deeper than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    try {
      FromJson<Outer>(c.text, "save.bin");
      ADD_FAILURE() << "no error";
    } catch (const RecordError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Records, LenientReadsSkipUnknownFieldsAndKeepDefaultsOfAbsentOnes) {
  // The last argument, false, turns off the refusal of unknown fields that the "cash" case above
  // relies on.
  Outer o = FromJson<Outer>("{\"name\":\"n\",\"extra\":{\"deep\":[1]}}", "answer", false);
  EXPECT_EQ(o.name, "n");
  EXPECT_EQ(o.inner.zeta, "z");
  EXPECT_EQ(o.inner.alpha, 1);
}

TEST(Records, OversizedTextIsRefusedBeforeParsing) {
  std::string big(MAX_BYTES + 1, ' ');
  EXPECT_THROW(FromJson<Outer>(big, "big"), RecordError);
}
