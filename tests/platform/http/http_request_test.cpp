/*
 * Checks that a request's headers keep their order and are found by name without regard to case.
 */
#include <gtest/gtest.h>

#include "platform/http/HttpRequest.h"

using Platform::HttpRequest;

TEST(HttpRequest, HeadersKeepTheirOrderAndReplaceByNameWithoutCase) {
  HttpRequest r;
  r.SetHeader("Corvane-Token", "a");
  r.SetHeader("Content-Type", "application/json");
  // Only the value changes: the entry keeps its first spelling and its place before Content-Type.
  r.SetHeader("corvane-token", "b");
  ASSERT_EQ(r.headers.size(), 2u);
  EXPECT_EQ(r.headers[0].first, "Corvane-Token");
  EXPECT_EQ(r.headers[0].second, "b");
  EXPECT_EQ(r.headers[1].first, "Content-Type");
  ASSERT_NE(r.FindHeader("CONTENT-TYPE"), nullptr);
  EXPECT_EQ(*r.FindHeader("CONTENT-TYPE"), "application/json");
  EXPECT_FALSE(r.HasHeader("Content-Length"));
}
