// Bounded little-endian writer and reader of the wire format: variable-length integers,
// floats, strings, vectors and rotations. Nothing here throws; a bad read marks the reader failed.
#pragma once

#include "platform/math/math.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rf::net {

// Longest string a message may carry unless the caller asks for less.
inline constexpr std::size_t kMaxStringBytes = 4096;

// Grid step of quantised positions: millimetres, so ±2147 km fits in a zigzag varint.
inline constexpr float kPositionStep = 0.001f;

// Appends values to a growing buffer that never exceeds `limit` bytes. A write that would
// pass the limit (or a string over its own limit) is not made and marks the writer failed;
// the sender then knows the message cannot be sent rather than sending half of it.
class ByteWriter {
public:
  explicit ByteWriter(std::size_t limit = 1u << 20) : limit_(limit) {}

  void u8(std::uint8_t v);
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);            // fixed 4 bytes
  void varU32(std::uint32_t v);         // 1..5 bytes, LEB128
  void varI32(std::int32_t v);          // zigzag, then varU32
  void f32(float v);
  void boolean(bool v);
  void string(std::string_view s, std::size_t maxBytes = kMaxStringBytes);
  void bytes(std::span<const std::uint8_t> b);
  void vec3(const Vec3& v);             // three full floats
  // Each axis rounded to a multiple of `step` (metres), clamped to the int32 range.
  void vec3Quantised(const Vec3& v, float step = kPositionStep);
  // Smallest-three: 2 bits for the dropped (largest) component, 15 bits for each other one.
  void quat(const Quat& q);

  ByteWriter(const ByteWriter& o) : limit_(o.limit_), failed_(o.failed_) { append(o.data().data(), o.size()); }
  ByteWriter& operator=(const ByteWriter& o) {
    if (this != &o) {
      clear();
      limit_ = o.limit_;
      append(o.data().data(), o.size());
      failed_ = o.failed_;
    }
    return *this;
  }

  bool ok() const { return !failed_; }
  std::size_t size() const { return size_; }
  std::size_t limit() const { return limit_; }
  std::span<const std::uint8_t> data() const { return {spilled_ ? heap_.data() : inline_, size_}; }
  // Keeps the memory it has, so a writer used again allocates nothing.
  void clear() {
    size_ = 0;
    heap_.clear();
    spilled_ = false;
    failed_ = false;
  }
  // For a value that cannot be written at all.
  void fail() { failed_ = true; }
  // Overwrites bytes already written (used to patch a length in place).
  void patch(std::size_t offset, std::span<const std::uint8_t> b);

private:
  bool reserve(std::size_t n);
  void append(const std::uint8_t* p, std::size_t n);
  std::uint8_t* bytesAt() { return spilled_ ? heap_.data() : inline_; }

  // Small messages stay in the writer itself: writing one costs no heap call.
  static constexpr std::size_t kInline = 128;
  std::uint8_t inline_[kInline];
  std::vector<std::uint8_t> heap_;  // once more than kInline bytes were written
  std::size_t size_ = 0;
  bool spilled_ = false;
  std::size_t limit_;
  bool failed_ = false;
};

// Reads values from a byte span it does not own. Every read checks the bounds; a read past
// the end, an over-long varint, a bool other than 0/1 or a string over its limit marks the
// reader failed and returns a zero value, and every later read fails too.
class ByteReader {
public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint32_t varU32();
  std::int32_t varI32();
  float f32();
  bool boolean();
  std::string string(std::size_t maxBytes = kMaxStringBytes);
  Vec3 vec3();
  Vec3 vec3Quantised(float step = kPositionStep);
  Quat quat();
  // The next n bytes as a reader of their own; fails (and returns an empty reader) if fewer remain.
  ByteReader sub(std::size_t n);

  bool ok() const { return !failed_; }
  bool atEnd() const { return pos_ == data_.size(); }
  std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
  std::size_t position() const { return pos_; }
  // What is left to read, without reading it.
  std::span<const std::uint8_t> rest() const {
    return failed_ ? std::span<const std::uint8_t>{} : data_.subspan(pos_);
  }
  void fail() { failed_ = true; }

private:
  bool take(std::size_t n, const std::uint8_t*& out);

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace rf::net
