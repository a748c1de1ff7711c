// The wire encoding: round trips, limits, and what a hostile byte string does to the reader.
#include "platform/net/byte_stream.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace rf;
using namespace rf::net;

// Writes values with ByteWriter and reads them back through ByteReader, pinning down exact round
// trips for integers, floats and strings, the error allowed for quantised vectors and quaternions,
// and some encoded sizes. Values carry no type tag, so reads have to follow the order of the
// writes. Both sides report trouble through ok(): a reader fails on short or malformed input, a
// writer on passing its limit. Callers can therefore run a series of operations and test ok() once
// at the end.
TEST(ByteStream, IntegersRoundTripAtTheirEdges) {
  // Several values sit where a varint of seven bits a byte grows: 127 is the last to fit one byte,
  // 16383 the last to fit two.
  const std::vector<std::uint32_t> unsignedValues = {0, 1, 127, 128, 16383, 16384, 9999,
                                                     0x7fffffff, 0xffffffff};
  // Zigzag maps -64 to 127, still one byte, but 64 to 128 and -65 to 129, which take two.
  const std::vector<std::int32_t> signedValues = {0, -1, 1, -64, 64, -65, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()};
  ByteWriter w;
  for (auto v : unsignedValues) {
    // A fixed-width value follows each varint, so a varint read one byte too long or too short
    // would spoil the next check as well.
    w.varU32(v);
    w.u32(v);
  }
  for (auto v : signedValues) w.varI32(v);
  w.u16(0xbeef);
  w.u8(0xab);
  ByteReader r(w.data());
  for (auto v : unsignedValues) {
    EXPECT_EQ(r.varU32(), v);
    EXPECT_EQ(r.u32(), v);
  }
  for (auto v : signedValues) EXPECT_EQ(r.varI32(), v);
  EXPECT_EQ(r.u16(), 0xbeef);
  EXPECT_EQ(r.u8(), 0xab);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.atEnd());
}

TEST(ByteStream, VarintsAreShortForSmallValues) {
  struct Case { std::uint32_t value; std::size_t bytes; };
  // 0xffffffff needs five bytes because four groups of seven bits hold only 28 of its 32 bits.
  for (auto c : {Case{0, 1}, Case{127, 1}, Case{128, 2}, Case{16384, 3}, Case{0xffffffff, 5}}) {
    ByteWriter w;
    w.varU32(c.value);
    EXPECT_EQ(w.size(), c.bytes) << c.value;
  }
  ByteWriter w;
  w.varI32(-1);  // zigzag keeps small negatives small
  // Zigzag turns -1 into 1; cast straight to unsigned it would be 0xffffffff and take five bytes.
  EXPECT_EQ(w.size(), 1u);
}

TEST(ByteStream, FloatsStringsAndBoolsRoundTrip) {
  ByteWriter w;
  w.f32(-0.15625f);
  w.f32(std::numeric_limits<float>::max());
  w.boolean(true);
  w.boolean(false);
  w.string("");
  w.string("RecivirDaño jugador(Clone)");
  w.vec3(Vec3(0.657f, -0.42f, 0.19f));
  ByteReader r(w.data());
  EXPECT_EQ(r.f32(), -0.15625f);
  EXPECT_EQ(r.f32(), std::numeric_limits<float>::max());
  EXPECT_TRUE(r.boolean());
  EXPECT_FALSE(r.boolean());
  EXPECT_EQ(r.string(), "");
  EXPECT_EQ(r.string(), "RecivirDaño jugador(Clone)");
  // Exact equality holds because vec3 sends full floats, unlike vec3Quantised below.
  EXPECT_EQ(r.vec3(), Vec3(0.657f, -0.42f, 0.19f));
  EXPECT_TRUE(r.ok() && r.atEnd());
}

TEST(ByteStream, QuantisedPositionsLandOnTheMillimetreGrid) {
  const std::vector<Vec3> points = {{0, 0, 0}, {12.3456f, -0.0004f, 1000.0f}, {-511.9995f, 3.0f, -0.5f}};
  ByteWriter w;
  for (auto& p : points) w.vec3Quantised(p);
  w.vec3Quantised(Vec3(std::nanf(""), INFINITY, 1e12f));
  ByteReader r(w.data());
  for (auto& p : points) {
    const Vec3 q = r.vec3Quantised();
    // Rounding to a 1 mm grid is off by half a millimetre at most: 12.3456 becomes 12.346, an
    // error of 0.0004. The second term allows for the coarser spacing of large floats, 0.0001 at
    // 1000.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], p[i], 0.0005f + std::fabs(p[i]) * 1e-7f);
  }
  // Not-a-number becomes 0 and huge values clamp: a sender bug can't make the reader fail.
  const Vec3 odd = r.vec3Quantised();
  EXPECT_EQ(odd.x, 0.0f);
  EXPECT_TRUE(std::isfinite(odd.y) && std::isfinite(odd.z));
  EXPECT_TRUE(r.ok());
}

TEST(ByteStream, QuaternionsKeepTheirRotationWithinATenthOfADegree) {
  const std::vector<Quat> rotations = {
      Quat(1, 0, 0, 0), Quat(0, 0, 0, 1), Quat(0, 1, 0, 0),
      glm::angleAxis(glm::radians(37.0f), glm::normalize(Vec3(1, 2, 3))),
      glm::angleAxis(glm::radians(-170.0f), Vec3(0, 1, 0)),
      Quat(-0.5f, 0.5f, -0.5f, 0.5f),
      Quat(2, 0, 0, 0),  // not normalised: the writer normalises
  };
  for (const Quat& q : rotations) {
    ByteWriter w;
    w.quat(q);
    EXPECT_EQ(w.size(), 6u);
    ByteReader r(w.data());
    const Quat back = r.quat();
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float dot = std::fabs(glm::dot(glm::normalize(q), back));
    // Rounding can push the dot product just above 1, where acos gives not-a-number and the
    // comparison below would fail.
    const float degrees = glm::degrees(2 * std::acos(std::min(1.0f, dot)));
    EXPECT_LT(degrees, 0.1f);
  }
  ByteWriter zero;
  zero.quat(Quat(0, 0, 0, 0));  // degenerate input is sent as no rotation
  ByteReader r(zero.data());
  EXPECT_NEAR(std::fabs(r.quat().w), 1.0f, 1e-4f);
}

TEST(ByteStream, AnySixBytesDecodeToAUnitQuaternion) {
  for (std::uint32_t seed = 0; seed < 2000; ++seed) {
    std::uint8_t b[6];
    // The 17 keeps seed 0 from starting the xorshift at zero, a state it never leaves.
    std::uint32_t x = seed * 2654435761u + 17;
    for (auto& v : b) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      v = static_cast<std::uint8_t>(x);
    }
    ByteReader r({b, 6});
    const Quat q = r.quat();
    ASSERT_NEAR(glm::length(q), 1.0f, 1e-4f) << seed;
  }
}

TEST(ByteStream, ReadingPastTheEndFailsAndStaysFailed) {
  ByteWriter w;
  w.u16(7);
  ByteReader r(w.data());
  // Four bytes are asked for and two are there: the failed read gives 0 and also drops the rest,
  // hence remaining() of 0.
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(r.u8(), 0u);  // the two bytes that are there are not handed out after a failure
  EXPECT_FALSE(r.ok());
}

TEST(ByteStream, MalformedInputsMarkTheReaderFailed) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    void (*read)(ByteReader&);
  };
  // Five varint bytes carry 35 bits, so the fifth may be 0x0f at most; 0x1f sets a bit beyond the
  // 32nd. The 4 GiB string has a valid varint as its length and must be refused because the packet
  // holds no such number of bytes.
  const std::vector<Case> cases = {
      {"varint of six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, [](ByteReader& r) { r.varU32(); }},
      {"varint over 32 bits", {0xff, 0xff, 0xff, 0xff, 0x1f}, [](ByteReader& r) { r.varU32(); }},
      {"varint cut short", {0x80, 0x80}, [](ByteReader& r) { r.varU32(); }},
      {"bool of 2", {0x02}, [](ByteReader& r) { r.boolean(); }},
      {"string longer than the packet", {0x05, 'a', 'b'}, [](ByteReader& r) { r.string(); }},
      {"string over its limit", {0x04, 'a', 'b', 'c', 'd'}, [](ByteReader& r) { r.string(3); }},
      {"string length of 4 GiB", {0xff, 0xff, 0xff, 0xff, 0x0f}, [](ByteReader& r) { r.string(); }},
      {"vector cut short", {0, 0, 0, 0, 0, 0, 0, 0}, [](ByteReader& r) { r.vec3(); }},
      {"quaternion cut short", {1, 2, 3, 4, 5}, [](ByteReader& r) { r.quat(); }},
      {"sub-reader longer than the rest", {1, 2}, [](ByteReader& r) { (void)r.sub(3); }},
  };
  for (const auto& c : cases) {
    ByteReader r(c.bytes);
    c.read(r);
    EXPECT_FALSE(r.ok()) << c.name;
  }
}

TEST(ByteStream, SubReaderSeesOnlyItsBytes) {
  ByteWriter w;
  w.u8(1);
  w.u8(2);
  w.u8(3);
  ByteReader r(w.data());
  // sub() moves r past both bytes at once, so s running dry marks only s as failed and r goes on
  // at the 3.
  ByteReader s = r.sub(2);
  EXPECT_EQ(s.u8(), 1);
  EXPECT_EQ(s.u8(), 2);
  EXPECT_EQ(s.u8(), 0);
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.u8(), 3);
  // r is at its end by now, so the sub-reader comes back already failed and code that holds only
  // the sub-reader still notices.
  ByteReader failed = r.sub(1);
  EXPECT_FALSE(failed.ok());
}

TEST(ByteStream, WriterRefusesToPassItsLimit) {
  ByteWriter w(6);
  w.u32(1);
  EXPECT_TRUE(w.ok());
  w.u32(2);  // would make 8 bytes
  EXPECT_FALSE(w.ok());
  // The refused write leaves no partial bytes: the size stays 4, not 6.
  EXPECT_EQ(w.size(), 4u);
  w.clear();
  EXPECT_TRUE(w.ok());

  ByteWriter s;
  s.string("abcd", 3);
  EXPECT_FALSE(s.ok());
  // Not even the length prefix is written when a string is over its limit.
  EXPECT_EQ(s.size(), 0u);
}

// Small messages stay inside the writer, bigger ones move to the heap: the bytes must come out
// the same on both sides of that line, after a clear, in a copy and when patched.
TEST(ByteStream, WritersKeepTheirBytesAcrossTheInlineEdge) {
  for (std::size_t n : {1u, 127u, 128u, 129u, 300u, 5000u}) {
    ByteWriter w;
    // The second round reuses a writer that has already grown to n bytes, and adding round changes
    // the pattern (byte 1 is 7, then 8), so bytes left from the first would show.
    for (int round = 0; round < 2; ++round) {
      w.clear();
      for (std::size_t i = 0; i < n; ++i) w.u8(static_cast<std::uint8_t>(i * 7 + round));
      w.patch(0, std::vector<std::uint8_t>{0xAB});
      // Copied after the patch, so the copy must carry the patched first byte too.
      const ByteWriter copy = w;
      for (const ByteWriter* x : {static_cast<const ByteWriter*>(&w), &copy}) {
        ASSERT_EQ(x->size(), n);
        EXPECT_EQ(x->data()[0], 0xAB);
        for (std::size_t i = 1; i < n; ++i) ASSERT_EQ(x->data()[i], static_cast<std::uint8_t>(i * 7 + round)) << n << " " << i;
      }
    }
  }
}
