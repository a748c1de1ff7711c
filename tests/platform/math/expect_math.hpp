// Shared assertions for math tests: vectors compared component by component.
#pragma once

#include <gtest/gtest.h>

#include "platform/math/math.hpp"

namespace rf {

inline void expectVec(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol) << "x";
  EXPECT_NEAR(actual.y, expected.y, tol) << "y";
  EXPECT_NEAR(actual.z, expected.z, tol) << "z";
}

}  // namespace rf
