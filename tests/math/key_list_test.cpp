/*
 * Checks lists of timed 3D keys: filling them, deriving a tangent per key and sampling the curve
 * by spline or by straight line. MakeList makes the three building calls in the order they need,
 * and Spline and Linear sample into a vector preset to -7, so a result that was never written
 * shows. The expected numbers are worked out by hand from the key values and the Hermite weights.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "math/key_list.h"

namespace glozmu {
namespace {

struct Key {
  int32_t frame;
  float x, y, z;
};

// Appending past the created capacity does nothing, so the list is sized from the keys first.
// Tangents read the next key as well as the previous one and so come after the last append.
KeyList MakeList(const std::vector<Key>& keys, float tension = 0.5f) {
  KeyList list;
  CreateKeyList(list, int32_t(keys.size()));
  for (const Key& k : keys) AppendKey(list, k.frame, tension, k.x, k.y, k.z);
  ComputeKeyTangents(list);
  return list;
}

Vec3 Spline(const KeyList& list, int32_t t) {
  Vec3 v{-7, -7, -7};
  EvaluateKeySpline(list, t, v);
  return v;
}
Vec3 Linear(const KeyList& list, int32_t t) {
  Vec3 v{-7, -7, -7};
  EvaluateKeyLinear(list, t, v);
  return v;
}

TEST(KeyList, AppendStopsAtCapacityAndLeavesTangents) {
  KeyList list;
  CreateKeyList(list, 2);
  AppendKey(list, 0, 0.5f, 1, 2, 3);
  AppendKey(list, 10, 0.5f, 4, 5, 6);
  AppendKey(list, 20, 0.5f, 7, 8, 9);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.items[1].frame, 10);
  EXPECT_EQ(list.items[1].value.z, 6);
  EXPECT_EQ(list.items[1].tangent.x, 0);

  // A negative size gives capacity 0, and the append that follows is dropped.
  KeyList empty;
  CreateKeyList(empty, -3);
  EXPECT_EQ(empty.capacity, 0);
  AppendKey(empty, 0, 0.5f, 1, 1, 1);
  EXPECT_EQ(empty.count, 0);
}

TEST(KeyList, TangentsUseNeighbourValuesAndTensionNotSpacing) {
  // Uneven spacing: the tangent is per key interval, the frames do not enter it.
  KeyList list = MakeList({{0, 0, 10, 0}, {3, 5, 0, 1}, {100, 8, 4, 2}, {101, 1, 1, 1}}, 0.25f);
  EXPECT_FLOAT_EQ(list.items[1].tangent.x, (8 - 0) * 0.25f);
  EXPECT_FLOAT_EQ(list.items[1].tangent.y, (4 - 10) * 0.25f);
  EXPECT_FLOAT_EQ(list.items[2].tangent.x, (1 - 5) * 0.25f);
  EXPECT_FLOAT_EQ(list.items[2].tangent.z, (1 - 1) * 0.25f);
  // The end keys lack a neighbour on one side and keep a zero tangent.
  EXPECT_EQ(list.items[0].tangent.y, 0);
  EXPECT_EQ(list.items[3].tangent.x, 0);
}

TEST(KeyList, EmptyListLeavesTheResultAlone) {
  KeyList list;
  EXPECT_EQ(Spline(list, 5).x, -7);
  EXPECT_EQ(Linear(list, 5).y, -7);
}

TEST(KeyList, TwoAndThreeKeyCurves) {
  const KeyList two = MakeList({{0, 0, 0, 0}, {100, 10, 20, 0}});
  const KeyList three = MakeList({{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 0, 0, 0}});
  const KeyList one = MakeList({{50, 3, 4, 5}});
  struct Case {
    const KeyList* list;
    int32_t t;
    float spline, linear;
  };
  const Case cases[] = {
      {&two, 50, 5, 5},     {&two, 150, 10, 10}, {&two, 0, 0, 0},    {&two, -5, 0, 0},
      {&two, 100, 10, 10},  {&three, 5, 5, 5},   {&three, 20, 0, 0}, {&three, 25, 0, 0},
      {&three, 10, 10, 10}, {&three, -1, 0, 0},  {&one, 0, 3, 3},    {&one, 99, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.list->count << " t " << c.t);
    EXPECT_FLOAT_EQ(Spline(*c.list, c.t).x, c.spline);
    EXPECT_FLOAT_EQ(Linear(*c.list, c.t).x, c.linear);
  }
  // Two keys are joined by a straight line: 0.25 * 20 = 5, where Hermite weights with zero
  // tangents would give 0.15625 * 20 = 3.125.
  EXPECT_FLOAT_EQ(Spline(two, 25).y, 5);
  EXPECT_EQ(Spline(one, 7).z, 5);
}

TEST(KeyList, SplineIsHermiteWithTheKeyTangents) {
  // 0 -> 0, 10 -> 10, 20 -> 30, 30 -> 30: inner tangents 15 and 10.
  const KeyList list = MakeList({{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 30, 0, 0}, {30, 30, 0, 0}});
  ASSERT_FLOAT_EQ(list.items[1].tangent.x, 15);
  ASSERT_FLOAT_EQ(list.items[2].tangent.x, 10);
  const struct {
    int32_t t;
    double expected;
  } cases[] = {
      // s = 0.5: h1 = h2 = 0.5, h3 = 0.125, h4 = -0.125.
      {15, 0.5 * 10 + 0.5 * 30 + 0.125 * 15 - 0.125 * 10},
      // s = 0.3 in the first segment, whose first tangent is 0.
      {3, (-2 * 0.027 + 3 * 0.09) * 10 + (0.027 - 0.09) * 15},
      {25, 0.5 * 30 + 0.5 * 30 + 0.125 * 10},
  };
  // At t = 15 the sum is 20.625 against 20 on the straight line, and at t = 25 it is 31.25, above
  // both keys at 30.
  for (const auto& c : cases) EXPECT_NEAR(Spline(list, c.t).x, c.expected, 1e-5) << c.t;
  EXPECT_FLOAT_EQ(Linear(list, 15).x, 20);
  EXPECT_FLOAT_EQ(Linear(list, 3).x, 3);
}

TEST(KeyList, KeysOutOfOrderMissTheSearchAndGiveTheLastValue) {
  const KeyList list = MakeList({{0, 1, 0, 0}, {20, 2, 0, 0}, {10, 3, 0, 0}});
  // t = 15 lies in the first segment (s = 0.75); key 1's tangent is (3 - 1) * 0.5.
  EXPECT_FLOAT_EQ(Spline(list, 15).x, 0.15625f * 1 + 0.84375f * 2 - 0.140625f * 1);
  EXPECT_FLOAT_EQ(Linear(list, 15).x, 1.75f);
  // Frame 25 is in neither 0..20 nor 20..10, so the search finds no segment and the last key in
  // list order answers.
  EXPECT_FLOAT_EQ(Spline(list, 25).x, 3);
  EXPECT_FLOAT_EQ(Linear(list, 25).x, 3);
  // Equal frames never divide by zero.
  const KeyList same = MakeList({{5, 1, 0, 0}, {5, 2, 0, 0}, {5, 3, 0, 0}});
  EXPECT_FLOAT_EQ(Spline(same, 6).x, 3);
  EXPECT_FLOAT_EQ(Linear(same, 5).x, 1);
  // The span is 2^32 - 1 frames, more than int32_t holds, so the difference has to be taken in a
  // wider type.
  const KeyList extreme = MakeList({{INT32_MIN, 0, 0, 0}, {INT32_MAX, 1, 0, 0}});
  EXPECT_NEAR(Linear(extreme, 0).x, 0.5, 1e-6);
}

}  // namespace
}  // namespace glozmu
