/*
 * Checks reading and writing of JSON arrays, with a small record whose Describe drives both
 * directions.
 */
#include <gtest/gtest.h>

#include "sdk/foundation/JsonHelper.h"

namespace {
struct Promo {
  std::string id;
  int weight = 0;
  template <class F>
  static void Describe(F& f) {
    f("id", &Promo::id)("weight", &Promo::weight);
  }
};
}  // namespace

TEST(JsonHelper, EmptyArraysBothWays) {
  EXPECT_TRUE(JsonHelper::getJsonArray<Promo>("[]").empty());
  EXPECT_EQ(JsonHelper::getString(std::vector<Promo>{}), "[]");
}

TEST(JsonHelper, ArraysOfRecordsRoundTrip) {
  // The unknown note is skipped, and the second record's missing weight keeps its default of 0.
  auto items = JsonHelper::getJsonArray<Promo>(R"([{"id":"a","weight":2,"note":"skipped"},{"id":"b"}])");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "a");
  EXPECT_EQ(items[0].weight, 2);
  EXPECT_EQ(items[1].weight, 0);
  EXPECT_EQ(JsonHelper::getString(items), R"([{"id":"a","weight":2},{"id":"b","weight":0}])");
  EXPECT_EQ(JsonHelper::getJsonArray<int>("[3, 4]"), (std::vector<int>{3, 4}));
}

TEST(JsonHelper, MalformedArraysAreErrors) {
  // These are empty text, an object, a cut-off array, a number where text belongs, and extra text
  // after a complete array.
  for (const char* bad : {"", "{}", "[1,", R"([{"id":1}])", "[] , \"array\": 5"}) {
    EXPECT_THROW(JsonHelper::getJsonArray<Promo>(bad), Corvane::Records::RecordError) << bad;
  }
}
