// Wire encoding of values; see byte_stream.hpp for the contract.
#include "platform/net/byte_stream.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace rf::net {

namespace {

// Largest magnitude of the three components smallest-three keeps: 1/sqrt(2).
constexpr float kQuatRange = 0.70710678118f;
// Three components of 15 bits and the 2-bit index make 47 bits, which fit in the 6 bytes written.
constexpr std::uint32_t kQuatBits = 15;
constexpr std::uint32_t kQuatMax = (1u << kQuatBits) - 1;

// Puts the sign in the lowest bit so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2,
// 3. For a negative v the right shift gives all ones, which flips the other bits.
std::uint32_t zigzag(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
// The reverse: 3 halves to 1, and its odd bit gives a mask of -1, so the result is -2.
std::int32_t unzigzag(std::uint32_t v) {
  return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1);
}

// With a step of 0.001, 1.2346 gives 1235. NaN and infinity become 0, and the clamp comes before
// the cast because converting an out-of-range double to an integer is undefined. A double holds
// both int32 bounds exactly.
std::int32_t quantise(float v, float step) {
  if (!std::isfinite(v)) return 0;
  const double q = std::round(static_cast<double>(v) / step);
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(q, lo, hi));
}

}  // namespace

// Only checks the room and allocates nothing. One refusal sticks, so later smaller values are
// refused too and cannot close up a gap in the message.
bool ByteWriter::reserve(std::size_t n) {
  if (failed_ || size_ + n > limit_) {
    failed_ = true;
    return false;
  }
  return true;
}

// Does not check the limit itself; the write methods call reserve first.
void ByteWriter::append(const std::uint8_t* p, std::size_t n) {
  if (!spilled_ && size_ + n <= kInline) {
    std::memcpy(inline_ + size_, p, n);
  } else {
    // The first write that does not fit moves the earlier bytes over, keeping the data in one
    // piece. With 120 bytes held, 10 more pass 128, so the heap reserves 256, takes the 120 and
    // then the 10.
    if (!spilled_) {
      heap_.reserve(std::max<std::size_t>(2 * kInline, size_ + n));
      heap_.assign(inline_, inline_ + size_);
      spilled_ = true;
    }
    heap_.insert(heap_.end(), p, p + n);
  }
  size_ += n;
}

void ByteWriter::u8(std::uint8_t v) {
  if (reserve(1)) append(&v, 1);
}

// Room for the whole value is checked at once, so it is never half written. The low byte goes
// first: 0x1234 is stored as 34 12.
void ByteWriter::u16(std::uint16_t v) {
  if (!reserve(2)) return;
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  append(b, 2);
}

void ByteWriter::u32(std::uint32_t v) {
  if (!reserve(4)) return;
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  append(b, 4);
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02. The
// loop runs at least once, so zero still takes one byte.
void ByteWriter::varU32(std::uint32_t v) {
  std::uint8_t tmp[5];
  std::size_t n = 0;
  do {
    std::uint8_t b = v & 0x7f;
    v >>= 7;
    if (v != 0) b |= 0x80;
    tmp[n++] = b;
  } while (v != 0);
  bytes({tmp, n});
}

void ByteWriter::varI32(std::int32_t v) { varU32(zigzag(v)); }

void ByteWriter::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }

void ByteWriter::boolean(bool v) { u8(v ? 1 : 0); }

// The length goes first, in bytes. If the limit then stops the text, the prefix is already in the
// buffer, so ok() must be checked before sending.
void ByteWriter::string(std::string_view s, std::size_t maxBytes) {
  if (s.size() > maxBytes || s.size() > std::numeric_limits<std::uint32_t>::max()) {
    failed_ = true;
    return;
  }
  varU32(static_cast<std::uint32_t>(s.size()));
  bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

void ByteWriter::bytes(std::span<const std::uint8_t> b) {
  if (b.empty() || !reserve(b.size())) return;
  append(b.data(), b.size());
}

void ByteWriter::vec3(const Vec3& v) {
  f32(v.x);
  f32(v.y);
  f32(v.z);
}

void ByteWriter::vec3Quantised(const Vec3& v, float step) {
  varI32(quantise(v.x, step));
  varI32(quantise(v.y, step));
  varI32(quantise(v.z, step));
}

// Components are numbered x, y, z, w. A zero or non-finite input is written as the identity: index
// 3 is dropped and each other component, being 0, maps to 0.5 and is stored as 16384.
void ByteWriter::quat(const Quat& qIn) {
  float c[4] = {qIn.x, qIn.y, qIn.z, qIn.w};
  const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]);
  if (!std::isfinite(len) || len < 1e-12f) {
    c[0] = c[1] = c[2] = 0;
    c[3] = 1;
  } else {
    for (float& x : c) x /= len;
  }
  std::uint32_t largest = 0;
  for (std::uint32_t i = 1; i < 4; ++i)
    if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
  // q and -q are the same rotation: make the dropped component positive.
  const float sign = c[largest] < 0 ? -1.0f : 1.0f;
  std::uint64_t packed = largest;
  std::uint32_t shift = 2;
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (i == largest) continue;
    // Rounding can push a component slightly past the range; the clamp keeps it within its 15
    // bits.
    const float n = std::clamp((c[i] * sign + kQuatRange) / (2 * kQuatRange), 0.0f, 1.0f);
    packed |= static_cast<std::uint64_t>(std::lround(n * kQuatMax)) << shift;
    shift += kQuatBits;
  }
  if (!reserve(6)) return;
  std::uint8_t b[6];
  for (int i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(packed >> (8 * i));
  append(b, 6);
}

// Changes only bytes already written, so the size stays the same.
void ByteWriter::patch(std::size_t offset, std::span<const std::uint8_t> b) {
  if (offset + b.size() > size_) {
    failed_ = true;
    return;
  }
  std::copy(b.begin(), b.end(), bytesAt() + offset);
}

// `pos_` never passes the end, so the subtraction cannot wrap. `out` points into the caller's data
// and is set only on success.
bool ByteReader::take(std::size_t n, const std::uint8_t*& out) {
  if (failed_ || data_.size() - pos_ < n) {
    failed_ = true;
    return false;
  }
  out = data_.data() + pos_;
  pos_ += n;
  return true;
}

std::uint8_t ByteReader::u8() {
  const std::uint8_t* p;
  return take(1, p) ? p[0] : 0;
}

std::uint16_t ByteReader::u16() {
  const std::uint8_t* p;
  if (!take(2, p)) return 0;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ByteReader::u32() {
  const std::uint8_t* p;
  if (!take(4, p)) return 0;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Undoes the writer's groups: AC 02 gives 0x2C plus 2 << 7, which is 300.
std::uint32_t ByteReader::varU32() {
  std::uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t b = u8();
    if (failed_) return 0;
    // The fifth byte holds only the top 4 bits; anything more would overflow 32 bits.
    if (i == 4 && (b & 0xf0) != 0) {
      failed_ = true;
      return 0;
    }
    v |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
    if ((b & 0x80) == 0) return v;
  }
  failed_ = true;
  return 0;
}

std::int32_t ByteReader::varI32() { return unzigzag(varU32()); }

float ByteReader::f32() { return std::bit_cast<float>(u32()); }

bool ByteReader::boolean() {
  const std::uint8_t b = u8();
  if (b > 1) failed_ = true;
  return b == 1 && !failed_;
}

// The length is held against both the limit and the bytes present before the string is allocated,
// so a false length cannot demand a huge block.
std::string ByteReader::string(std::size_t maxBytes) {
  const std::uint32_t n = varU32();
  if (failed_ || n > maxBytes) {
    failed_ = true;
    return {};
  }
  const std::uint8_t* p;
  if (!take(n, p)) return {};
  return std::string(reinterpret_cast<const char*>(p), n);
}

Vec3 ByteReader::vec3() {
  // Separate declarations fix the reading order; as constructor arguments the three reads could
  // run in any order.
  const float x = f32(), y = f32(), z = f32();
  return failed_ ? Vec3(0) : Vec3(x, y, z);
}

Vec3 ByteReader::vec3Quantised(float step) {
  const std::int32_t x = varI32(), y = varI32(), z = varI32();
  if (failed_) return Vec3(0);
  return Vec3(static_cast<float>(x * static_cast<double>(step)),
              static_cast<float>(y * static_cast<double>(step)),
              static_cast<float>(z * static_cast<double>(step)));
}

Quat ByteReader::quat() {
  const std::uint8_t* p;
  // Quat takes w first, so this is the identity.
  if (!take(6, p)) return Quat(1, 0, 0, 0);
  std::uint64_t packed = 0;
  for (int i = 0; i < 6; ++i) packed |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  const std::uint32_t largest = packed & 3;
  float c[4];
  float sum = 0;
  std::uint32_t shift = 2;
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (i == largest) continue;
    const auto raw = static_cast<std::uint32_t>((packed >> shift) & kQuatMax);
    c[i] = (static_cast<float>(raw) / kQuatMax) * 2 * kQuatRange - kQuatRange;
    sum += c[i] * c[i];
    shift += kQuatBits;
  }
  // Any bit pattern decodes to a unit quaternion, so a hostile packet cannot yield NaN.
  c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
  // Three stored components at full range sum to 1.5, which leaves the fourth at 0 and the length
  // above 1, so the division is needed. The length cannot be zero: a sum below 1 is filled up to
  // 1.
  const float len = std::sqrt(sum + c[largest] * c[largest]);
  for (float& x : c) x /= len;
  return Quat(c[3], c[0], c[1], c[2]);
}

// This reader moves past all n bytes at once, so it continues after them however much the new
// reader uses, and a failure in that one does not mark this one.
ByteReader ByteReader::sub(std::size_t n) {
  const std::uint8_t* p;
  if (!take(n, p)) {
    ByteReader failedReader;
    failedReader.fail();
    return failedReader;
  }
  return ByteReader({p, n});
}

}  // namespace rf::net
