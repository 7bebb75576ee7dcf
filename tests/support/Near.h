#pragma once
// Vector comparisons for tests: each component within eps.
#include <gtest/gtest.h>

#include "platform/math/Math.h"

namespace TestSupport {

inline void ExpectNear(Platform::Vector3 a, Platform::Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace TestSupport
