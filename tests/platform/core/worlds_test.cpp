// Several worlds in one process (a host and its clients) share nothing: statics, scenes, clocks,
// random sequences and logs stay apart.
#include "core_fixture.hpp"

namespace rf::testing {
namespace {

// What a game class would declare static: a singleton and a counter.
class Singleton : public Component {
public:
  static constexpr const char* kTypeName = "Singleton";
  static inline PerWorld<Ref<Singleton>> Instance;
  static inline PerWorld<int> created;
  void Awake() override {
    ++created(world());
    if (!Instance(world())) Instance(world()) = this;
  }
};

using Worlds = CoreTest;

TEST_F(Worlds, ThreeWorldsKeepStaticsScenesClocksAndRandomApart) {
  writeScene("menu", R"({"objects": [{"name": "uno", "components": [{"type": "Singleton"}]}]})");
  writeScene("mapa", R"({"objects": [{"name": "a", "components": [{"type": "Singleton"}]},
                                     {"name": "b", "components": [{"type": "Singleton"}]}]})");
  registry_.add<Singleton>();
  World& w1 = makeWorld(1, 7);
  World& w2 = makeWorld(2, 7);
  World& w3 = makeWorld(3, 7);
  for (World* w : {&w1, &w2, &w3}) ASSERT_TRUE(w->loadSceneNow("menu"));
  const Ref<Singleton> firstOf2 = Singleton::Instance(w2);
  ASSERT_TRUE(w2.loadSceneNow("mapa"));

  // Statics: each world has its own singleton and count.
  EXPECT_EQ(Singleton::created(w1), 1);
  EXPECT_EQ(Singleton::created(w2), 3);  // "uno", then "a" and "b"
  EXPECT_EQ(Singleton::created(w3), 1);
  ASSERT_TRUE(Singleton::Instance(w1));
  EXPECT_EQ(&Singleton::Instance(w1)->gameObject().world(), &w1);
  EXPECT_EQ(&Singleton::Instance(w3)->gameObject().world(), &w3);
  EXPECT_NE(Singleton::Instance(w1).get(), Singleton::Instance(w3).get());
  // World 2's first singleton went with the menu: the reference reads as gone, and the map's first
  // object took its place.
  EXPECT_FALSE(firstOf2);
  ASSERT_TRUE(Singleton::Instance(w2));
  EXPECT_EQ(Singleton::Instance(w2)->gameObject().name(), "a");

  // Scenes.
  EXPECT_EQ(w1.activeSceneName(), "menu");
  EXPECT_EQ(w2.activeSceneName(), "mapa");
  EXPECT_EQ(w3.activeSceneName(), "menu");
  EXPECT_NE(w1.find("uno"), nullptr);
  EXPECT_EQ(w2.find("uno"), nullptr);
  EXPECT_EQ(w1.find("a"), nullptr);

  // Clocks: stepped differently, they read differently.
  w1.setTimeScale(0.5f);
  for (int i = 0; i < 4; ++i) {
    w1.step(0.25f);
    w2.step(0.125f);
  }
  EXPECT_DOUBLE_EQ(w1.time().time, 0.5);
  EXPECT_DOUBLE_EQ(w1.time().unscaledTime, 1.0);
  EXPECT_DOUBLE_EQ(w2.time().time, 0.5);
  EXPECT_DOUBLE_EQ(w2.time().unscaledTime, 0.5);
  EXPECT_DOUBLE_EQ(w3.time().time, 0.0);
  EXPECT_EQ(w3.time().frameCount, 0u);
  EXPECT_FLOAT_EQ(w3.time().timeScale, 1.0f);

  // Random: same seed, same sequence, whatever another world draws in between.
  std::vector<int> a, c;
  for (int i = 0; i < 50; ++i) {
    a.push_back(w1.random().range(0, 1000000));
    for (int k = 0; k < 3; ++k) w2.random().value();
    c.push_back(w3.random().range(0, 1000000));
  }
  EXPECT_EQ(a, c);

  // Logs carry their own peer.
  w1.log().info("hola");
  w3.log().info("hola");
  EXPECT_EQ(logged("[peer 1 t=0.50] hola").size(), 1u);
  EXPECT_EQ(logged("[peer 3 t=0.00] hola").size(), 1u);
}

TEST_F(Worlds, SeedsMakeRunsRepeatable) {
  World& a = makeWorld(1, 42);
  World& b = makeWorld(2, 42);
  World& c = makeWorld(3, 43);
  std::vector<float> va, vb, vc;
  for (int i = 0; i < 20; ++i) {
    va.push_back(a.random().value());
    vb.push_back(b.random().value());
    vc.push_back(c.random().value());
  }
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
}

// The ranges the game draws from.
struct IntRangeCase {
  const char* what;
  int lo, hi;
  bool inclusive;
  int expectMin, expectMax;  // every value in between must come up
  friend void PrintTo(const IntRangeCase& c, std::ostream* os) { *os << c.what; }
};

class RandomRanges : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomRanges, CoverExactlyTheirBounds) {
  const IntRangeCase& k = GetParam();
  Random r(5);
  std::map<int, int> seen;
  for (int i = 0; i < 4000; ++i) ++seen[k.inclusive ? r.rangeInclusive(k.lo, k.hi) : r.range(k.lo, k.hi)];
  EXPECT_EQ(seen.begin()->first, k.expectMin);
  EXPECT_EQ(seen.rbegin()->first, k.expectMax);
  EXPECT_EQ(static_cast<int>(seen.size()), k.expectMax - k.expectMin + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Core, RandomRanges,
    ::testing::Values(IntRangeCase{"exclusive", 0, 4, false, 0, 3}, IntRangeCase{"inclusive", 1, 4, true, 1, 4},
                      IntRangeCase{"exclusive_single", 7, 8, false, 7, 7},
                      IntRangeCase{"exclusive_empty_gives_min", 5, 5, false, 5, 5},
                      IntRangeCase{"inclusive_reversed", 3, 1, true, 1, 3},
                      IntRangeCase{"negative", -2, 2, false, -2, 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(RandomFloats, StayInTheirRanges) {
  Random r(9);
  for (int i = 0; i < 5000; ++i) {
    const float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float f = r.range(0.9f, 1.1f);
    ASSERT_GE(f, 0.9f);
    ASSERT_LE(f, 1.1f);
    ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f + 1e-6f);
    ASSERT_NEAR(glm::length(r.onUnitSphere()), 1.0f, 1e-5f);
    ASSERT_LE(glm::length(r.insideUnitCircle()), 1.0f + 1e-6f);
  }
}

}  // namespace
}  // namespace rf::testing
