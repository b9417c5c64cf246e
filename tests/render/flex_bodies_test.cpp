#include "render/flex_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include "mesh/flex_strips.h"
#include "mesh/scene_fixtures.h"
#include "render/flex_contacts.h"
#include "render/flex_forces.h"
#include "render/icosphere.h"
#include "scene/scene_gl_fixture.h"

namespace glozmu {
namespace {

constexpr float kDt = 0.005f;  // one frame's step
// Stiff springs, well damped, some drag, no gravity; balls of strip half-height 0.05.
constexpr const char* kSoftBall = "50, 5, 1, 1, 2, 0, 0, 0, 0.05, 0.3, 3";

// Scenes made as a production makes them: a 3DS file and the script's FLEX lines.
class FlexBodies : public testing::SceneGlTest {
 protected:
  void SetUp() override {
    SceneGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetFlexBodies();
    ResetFlexContacts();
    ResetFlexStrips();
  }
  // BALL: a 42-mass sphere of radius 1 at the origin (162 masses with two levels), with the FLEX
  // values given.
  Scene& LoadBall(const std::string& flex, const std::string& more = "", const mesh::MeshFile& extra = {},
                  int levels = 1) {
    mesh::MeshFile file = extra;
    file.objects.insert(file.objects.begin(), testing::Icosphere("BALL", levels, 1, 0, 0, 0));
    dir.Write("s.3ds", mesh::Write3ds(file));
    Load("[3DS]\r\nSCENENAME = S.3DS\r\n[OBJS]\r\nCURRENTOBJ = BALL\r\nFLEX = " + flex + "\r\n" + more);
    return gSceneTable.scenes.at(0);
  }
  static const std::vector<Vec3>& Masses(const Scene& scene, int32_t i = 0) {
    return scene.objects[size_t(i)].flexState.sets[0].restPositions;
  }
  static const std::vector<std::array<Vec3, 2>>& Velocities(const Scene& scene, int32_t i = 0) {
    return scene.objects[size_t(i)].flexState.sets[0].velocities;
  }
};

// A plain box of the mesh tool's cube, from lo to hi.
mesh::MeshObject Box(const std::string& name, const Vec3& lo, const Vec3& hi) {
  mesh::MeshObject box = testing::Cube24(name);
  for (size_t k = 0; k < box.vertices.size(); ++k) {
    const float l = k % 3 == 0 ? lo.x : (k % 3 == 1 ? lo.y : lo.z),
                h = k % 3 == 0 ? hi.x : (k % 3 == 1 ? hi.y : hi.z);
    box.vertices[k] = box.vertices[k] < 0 ? l : h;
  }
  return box;
}

double Distance(const Vec3& a, const Vec3& b) {
  return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                   double(a.z - b.z) * (a.z - b.z));
}

TEST_F(FlexBodies, AtRestStaysAtRest) {
  Scene& scene = LoadBall(kSoftBall);
  ASSERT_EQ(scene.objects[0].flex, 1);
  ASSERT_EQ(scene.objects[0].flexState.baseVertexCount, 42);
  const std::vector<Vec3> rest = Masses(scene);
  for (int i = 0; i < 600; ++i) FlexStep(scene, 0, 1, kDt, kFlexRungeKutta);
  for (size_t v = 0; v < rest.size(); ++v) EXPECT_TRUE(Vec3Equal(Masses(scene)[v], rest[v])) << v;
  for (const auto& u : Velocities(scene)) EXPECT_TRUE(Vec3Equal(u[0], Vec3{})) << u[0].x;
}

TEST_F(FlexBodies, PushedMovesAndComesBackToRestWithoutExploding) {
  // Every mass thrown outwards, in steps of four frames (the longest the renderer takes). A gentle
  // push springs back to the rest shape; a hard one may leave a dent, but every spring is back at
  // its rest length and the body lies still.
  const struct {
    float speed;
    double restShape;  // how far a mass may end from its rest position
  } cases[] = {{1, 1e-3}, {3, 0.5}};
  for (const auto& c : cases) {
    SetUp();
    Scene& scene = LoadBall(kSoftBall);
    const std::vector<Vec3> rest = Masses(scene);
    auto& velocities = scene.objects[0].flexState.sets[0].velocities;
    for (size_t v = 0; v < rest.size(); ++v)
      velocities[v][0] = {rest[v].x * c.speed, rest[v].y * c.speed, rest[v].z * c.speed};
    double most = 0;
    for (int i = 0; i < 600; ++i) {
      FlexStep(scene, 0, 1, 4 * kDt, kFlexRungeKutta);
      for (size_t v = 0; v < rest.size(); ++v) {
        const double away = Distance(Masses(scene)[v], rest[v]);
        ASSERT_TRUE(std::isfinite(away) && away < 1) << c.speed << " step " << i;
        most = std::max(most, away);
      }
    }
    EXPECT_GT(most, 0.1) << c.speed;
    const SceneObject& ball = scene.objects[0];
    for (size_t v = 0; v < rest.size(); ++v) {
      EXPECT_LT(Distance(Masses(scene)[v], rest[v]), c.restShape) << c.speed;
      EXPECT_LT(Vec3Length(velocities[v][0]), 1e-3) << c.speed;
    }
    for (int32_t e = 0; e < ball.flexState.baseEdgeCount; ++e) {
      int32_t a, b;
      FlexEdgeEndpoints(ball, e, a, b);
      EXPECT_NEAR(Distance(Masses(scene)[size_t(a)], Masses(scene)[size_t(b)]),
                  ball.flexState.restLengths[size_t(e)], 1e-3);
    }
    RebuildFlexGeometry(scene.objects[0]);  // as drawing does
    for (const Vec3& p : ball.vertices) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
  }
}

TEST_F(FlexBodies, IntegratorsUnderAConstantForce) {
  // All masses move alike, so the springs stay at rest and only gravity (a = (0, 0, -10)) acts. The
  // Runge-Kutta sum weighs its half-step increments as they are: three quarters of a classical step.
  constexpr float h = 0.01f;
  const Vec3 u{1, 0, 0};
  const struct {
    int32_t method;
    const char* mass;
    Vec3 dv, dp;
  } cases[] = {
      {kFlexEuler, "2", {0, 0, -10 * h}, {h, 0, 0}},
      {kFlexMidpoint, "2", {0, 0, -10 * h}, {h, 0, -5 * h * h}},
      {kFlexRungeKutta, "2", {0, 0, -7.5f * h}, {0.75f * h, 0, -10 * h * h * 5 / 12}},
      {kFlexEuler, "0", {0, 0, 0}, {h, 0, 0}},  // no mass: forces move nothing
      {kFlexRungeKutta, "-1", {0, 0, 0}, {0.75f * h, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    Scene& scene = LoadBall(std::string("50, 5, 1, ") + c.mass + ", 0, 0, 0, -10, 0.05, 0.3, 3");
    auto& velocities = scene.objects[0].flexState.sets[0].velocities;
    for (auto& v : velocities) v[0] = u;
    const std::vector<Vec3> start = Masses(scene);
    FlexStep(scene, 0, 1, h, c.method);
    for (size_t v = 0; v < start.size(); ++v) {
      const Vec3 &p = Masses(scene)[v], &w = velocities[v][0];
      EXPECT_NEAR(w.x - u.x, c.dv.x, 1e-5) << c.method << " " << c.mass;
      EXPECT_NEAR(w.z - u.z, c.dv.z, 1e-5) << c.method << " " << c.mass;
      EXPECT_NEAR(p.x - start[v].x, c.dp.x, 1e-6) << c.method << " " << c.mass;
      EXPECT_NEAR(p.z - start[v].z, c.dp.z, 1e-6) << c.method << " " << c.mass;
    }
  }
}

TEST_F(FlexBodies, FallsOntoABoxAndNeverEntersIt) {
  mesh::MeshFile floor;
  floor.objects.push_back(Box("FLOOR", {-3, -3, -2.5f}, {3, 3, -1.5f}));
  Scene& scene = LoadBall("50, 5, 1, 1, 0.5, 0, 0, -10, 0.05, 0.3, 3", "", floor);
  ASSERT_EQ(scene.objects[1].flexUseBoundingBox, 1);
  const float r = 0.05f;
  for (int i = 0; i < 300; ++i) {
    FlexStep(scene, 0, 1, 4 * kDt, kFlexRungeKutta);
    for (const Vec3& p : Masses(scene))
      ASSERT_FALSE(p.z > -2.5f - r && p.z < -1.5f + r && std::abs(p.x) < 3 + r && std::abs(p.y) < 3 + r)
          << "step " << i;
  }
  float lowest = 10;
  for (const Vec3& p : Masses(scene)) lowest = std::min(lowest, p.z);
  EXPECT_GE(lowest, -1.5f + r);
  EXPECT_LT(lowest, -1.3f);                             // it fell and lies on the box
  EXPECT_LT(scene.objects[0].boundingBox[0].z, -1.3f);  // the box follows the masses
}

TEST_F(FlexBodies, TouchingBodiesPushEachOtherApart) {
  // BALL has a mass at (1, 0, 0), BALL2 one at (1.08, 0.01, 0.01): closer than 0.05 + 0.05. (The
  // small offsets keep the boxes from having equal extents, which do not count as overlapping.)
  mesh::MeshFile second;
  second.objects.push_back(testing::Icosphere("BALL2", 1, 1, 2.08f, 0.01f, 0.01f));
  Scene& scene = LoadBall("50, 5, 3, 1, 0.5, 0, 0, 0, 0.05, 0.3, 3",
                          "CURRENTOBJ = BALL2\r\nFLEX = 50, 5, 6, 1, 0.5, 0, 0, 0, 0.05, 0.3, 3\r\n", second);
  ASSERT_EQ(DetectFlexContacts(scene, 0), 1);
  const FlexContact contact = gFlexContacts.contacts[0];
  EXPECT_EQ(contact.otherObject, 1);
  const Vec3 n = contact.direction;  // from BALL2's mass towards BALL's
  EXPECT_NEAR(Vec3Length(n), 1, 1e-6);
  EXPECT_LT(n.x, -0.98f);
  ResolveFlexContacts(scene, 0);
  // At rest the push is e x e along the contact, each body with its own strength e, opposite ways.
  const float e0 = scene.objects[0].flexState.flexValue3Scaled,
              e1 = scene.objects[1].flexState.flexValue3Scaled;
  const Vec3 &v0 = Velocities(scene, 0)[size_t(contact.vertex)][0],
             &v1 = Velocities(scene, 1)[size_t(contact.otherVertex)][0];
  EXPECT_NEAR(Vec3Dot(v0, n), e0 * e0, 1e-6);
  EXPECT_NEAR(Vec3Dot(v1, n), -e1 * e1, 1e-6);
  EXPECT_NEAR(Vec3Length(v0), e0 * e0, 1e-6);
  EXPECT_NEAR(Vec3Length(v1), e1 * e1, 1e-6);
  EXPECT_NEAR(gFlexContacts.contacts[0].direction.x, -n.x, 1e-7);  // stored turned round
  // Stepped, the two bodies move apart until nothing touches.
  for (int i = 0; i < 20; ++i) FlexStep(scene, 0, 1, kDt, kFlexRungeKutta);
  EXPECT_EQ(DetectFlexContacts(scene, 0), 0);
}

TEST_F(FlexBodies, WhoCollidesWithWhom) {
  mesh::MeshFile others;
  others.objects.push_back(Box("NEAR", {0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}));  // overlaps BALL
  others.objects.push_back(Box("FAR", {5, 5, 5}, {6, 6, 6}));
  others.objects.push_back(Box("GHOST", {0, 0, 0}, {1, 1, 1}));
  others.objects.push_back(testing::Icosphere("LONER", 1, 1, 0.5f, 0, 0));
  Scene& scene = LoadBall("50, 5, 1, 1, 0.5, 0, 0, 0, 0.05, 0.3, 3",
                          "CURRENTOBJ = GHOST\r\nFLEX = NONE\r\nCURRENTOBJ = LONER\r\nFLEX = NONE\r\n"
                          "FLEX = 50, 5, 1, 1, 0.5, 0, 0, 0, 0.05, 0.3, 3\r\n",
                          others);
  ASSERT_EQ(scene.objects[4].flex, 1);
  const struct {
    int32_t i, j;
    bool collides;
  } cases[] = {{0, 0, true},  {0, 1, true},  {0, 2, false}, {0, 3, false},
               {0, 4, false}, {4, 4, false}, {4, 1, false}, {0, 9, false}};
  for (const auto& c : cases) EXPECT_EQ(FlexCollides(scene, c.i, c.j), c.collides) << c.i << " " << c.j;
  scene.objects[1].isDummy = 1;
  EXPECT_FALSE(FlexCollides(scene, 0, 1));
}

TEST_F(FlexBodies, AStepThatKeepsCollidingIsAbandoned) {
  // Buried in a box: every attempt ends inside it, the contact list fills at 24, and after the fifth
  // attempt the step is dropped with the masses where they were.
  mesh::MeshFile block;
  block.objects.push_back(Box("BLOCK", {-4, -4, -4}, {4, 4, 4}));
  Scene& scene = LoadBall("50, 5, 1, 1, 0.5, 0, 0, -10, 0.05, 0.3, 3", "", block);
  const std::vector<Vec3> start = Masses(scene);
  EXPECT_EQ(DetectFlexContacts(scene, 0), kMaxFlexContacts);
  FlexStep(scene, 0, 3, kDt, kFlexRungeKutta);
  for (size_t v = 0; v < start.size(); ++v) EXPECT_TRUE(Vec3Equal(Masses(scene)[v], start[v]));
  bool pushed = false;
  for (const auto& u : Velocities(scene)) pushed |= Vec3Length(u[0]) > 0;
  EXPECT_TRUE(pushed);
  for (int32_t bad : {-1, 1, 7}) FlexStep(scene, bad, 1, kDt, kFlexRungeKutta);  // not flex or not there
}

// The self-contact grid and the end-point table are shortcuts: a 162-mass body finds the same
// contacts in the same order as comparing every pair, and steps to the same bits as a body that
// looks its edge ends up in its faces. Squashed flat so that masses touch and the list fills, with
// masses moved onto one another (which also changes which corners an edge's faces share by
// position), spread thin, with masses that are not finite, and with one far beyond the grid's reach.
TEST_F(FlexBodies, GridAndEndPointTableChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    const char* flex;
    float squash;                                   // z scale of the masses
    std::vector<std::tuple<int, int, float>> onto;  // mass a moved onto mass b, then dx along x
    std::vector<std::pair<int, Vec3>> at;           // mass a put there
  } cases[] = {
      {"squashed", "50, 5, 1, 1, 0.5, 0, 0, -10, 0.05, 0.3, 3", 0.02f, {}, {}},
      {"coincident",
       "50, 5, 1, 1, 0.5, 0, 0, -10, 0.2, 0.3, 3",
       1,
       {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {12, 0, 0}, {13, 14, 0}, {40, 41, 0}, {100, 101, 0}, {161, 100, 0}},
       {}},
      {"sparse", "50, 5, 1, 1, 0.5, 0, 0, -10, 0.002, 0.3, 3", 1, {{5, 6, 0.003f}, {90, 30, -0.001f}}, {}},
      {"not finite",
       "50, 5, 1, 1, 0.5, 0, 0, -10, 0.05, 0.3, 3",
       0.02f,
       {},
       {{7, {nan, 0, 0}}, {8, {inf, 0, 0}}, {9, {0, -inf, 0}}}},
      {"far out", "50, 5, 1, 1, 0.5, 0, 0, -10, 0.05, 0.3, 3", 0.02f, {}, {{20, {0, 0, 1e30f}}}},
  };
  const auto sameBits = [](const auto& a, const auto& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTables();
    Scene& loaded = LoadBall(c.flex, "", {}, 2);
    FlexState& f = loaded.objects[0].flexState;
    ASSERT_EQ(f.baseVertexCount, 162);
    ASSERT_EQ(f.edgeEnds.size(), f.baseEdges.size());
    for (Vec3& p : f.sets[0].restPositions) p.z = float(p.z * double(c.squash));
    for (const auto& [a, b, dx] : c.onto) {
      Vec3& p = f.sets[0].restPositions[size_t(a)];
      p = f.sets[0].restPositions[size_t(b)];
      p.x = float(p.x + double(dx));
    }
    for (const auto& [a, p] : c.at) f.sets[0].restPositions[size_t(a)] = p;
    ComputeFlexBounds(loaded.objects[0]);
    Scene reference = loaded;
    reference.objects[0].flexState.edgeEnds.clear();

    const int32_t found = DetectFlexContacts(loaded, 0);
    const FlexContactsState grid = gFlexContacts;
    gFlexContacts.allPairs = true;
    ASSERT_EQ(DetectFlexContacts(loaded, 0), found);
    gFlexContacts.allPairs = false;
    EXPECT_GT(found, 0);
    for (int32_t k = 0; k < found; ++k) {
      const FlexContact &a = grid.contacts[size_t(k)], &b = gFlexContacts.contacts[size_t(k)];
      EXPECT_EQ(a.vertex, b.vertex) << k;
      EXPECT_EQ(a.otherVertex, b.otherVertex) << k;
      EXPECT_TRUE(Vec3Equal(a.direction, b.direction)) << k;
    }
    for (int32_t e = 0; e < f.baseEdgeCount; ++e) {
      int32_t a = 0, b = 0, ra = 0, rb = 0;
      FlexEdgeEndpoints(loaded.objects[0], e, a, b);
      FlexEdgeEndpoints(reference.objects[0], e, ra, rb);
      ASSERT_EQ(a, ra) << e;
      ASSERT_EQ(b, rb) << e;
    }

    for (int step = 0; step < 60; ++step) {
      ResetRandom();
      FlexStep(loaded, 0, 1, kDt, kFlexRungeKutta);
      ResetRandom();
      gFlexContacts.allPairs = true;
      FlexStep(reference, 0, 1, kDt, kFlexRungeKutta);
      gFlexContacts.allPairs = false;
      const FlexSet &got = loaded.objects[0].flexState.sets[0],
                    &want = reference.objects[0].flexState.sets[0];
      ASSERT_TRUE(sameBits(got.restPositions, want.restPositions)) << step;
      ASSERT_TRUE(sameBits(got.velocities, want.velocities)) << step;
    }
  }
}

}  // namespace
}  // namespace glozmu
