#pragma once
// The byte level of the loop file's record stream: a growing image the writer appends
// records to, and a walk over a stream that never reads past its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/LoopFile.h"

namespace loopfile {

// Bytes of payload a record id carries: 1, 2 or 4, or 0 for a variable record (a base-128
// length and that many bytes).
constexpr int FixedPayloadBytes(uint8_t id) { return id < 64 ? 1 : id < 128 ? 2 : id < 192 ? 4 : 0; }

// Appends records to a buffer that grows as needed; callers that write many small records
// make room once and then put bytes without further checks.
class TImageWriter {
 public:
  static constexpr size_t kInitialSize = 64 * 1024;
  TImageWriter() : bytes_(kInitialSize) {}

  void Room(size_t n) {
    if (used_ + n > bytes_.size()) bytes_.resize(std::max(bytes_.size() * 2, used_ + n));
  }
  void Put(uint8_t b) { bytes_[used_++] = b; }
  void PutLittleEndian(uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) Put(static_cast<uint8_t>(v >> (8 * b)));
  }

  void Raw(const void* data, size_t size) {
    Room(size);
    std::memcpy(bytes_.data() + used_, data, size);
    used_ += size;
  }
  void U16(uint16_t v) {
    Room(2);
    PutLittleEndian(v, 2);
  }
  void U32(uint32_t v) {
    Room(4);
    PutLittleEndian(v, 4);
  }
  // A fixed-size record: the low bytes of value, as many as the id's range gives.
  void Fixed(uint8_t id, uint32_t value) {
    Room(5);
    Put(id);
    PutLittleEndian(value, FixedPayloadBytes(id));
  }
  void Data(uint8_t id, const void* data, size_t size) {
    std::vector<uint8_t> length;
    AppendVarLength(length, static_cast<uint32_t>(size));
    Room(1 + length.size() + size);
    Put(id);
    for (uint8_t b : length) Put(b);
    std::memcpy(bytes_.data() + used_, data, size);
    used_ += size;
  }
  void Text(uint8_t id, const std::string& text) { Data(id, text.c_str(), text.size() + 1); }

  // Direct access for the step data; a local pointer keeps the compiler from reloading the
  // buffer's address after every byte.
  uint8_t* Cursor() { return bytes_.data() + used_; }
  void Advance(const uint8_t* end) { used_ = static_cast<size_t>(end - bytes_.data()); }

  std::vector<uint8_t> Finish() {
    bytes_.resize(used_);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

struct TRecordView {
  uint8_t id = 0;
  uint32_t value = 0;             // fixed-size records
  const uint8_t* data = nullptr;  // variable records
  size_t length = 0;

  // A text record: up to its first NUL, or the whole payload when it has none.
  std::string Text() const {
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, length));
    return std::string(reinterpret_cast<const char*>(data), end ? static_cast<size_t>(end - data) : length);
  }
};

inline int32_t ReadInt32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
}

// Walks a record stream; stops at its end or at the first record that does not fit in it.
class TRecordStream {
 public:
  static constexpr int kMaxVarLengthBytes = 5;
  TRecordStream(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  bool Next(TRecordView& r) {
    if (p_ >= end_) return false;
    r.id = *p_++;
    const size_t left = static_cast<size_t>(end_ - p_);
    if (r.id < 64) {
      if (left < 1) return Stop();
      r.value = p_[0];
      p_ += 1;
      return true;
    }
    if (r.id < 128) {
      if (left < 2) return Stop();
      r.value = p_[0] | (uint32_t{p_[1]} << 8);
      p_ += 2;
      return true;
    }
    if (r.id < 192) {
      if (left < 4) return Stop();
      r.value = static_cast<uint32_t>(ReadInt32(p_));
      p_ += 4;
      return true;
    }
    uint64_t length = 0;
    for (int i = 0;; ++i) {
      if (i == kMaxVarLengthBytes || p_ >= end_) return Stop();
      const uint8_t b = *p_++;
      length |= uint64_t{b & 0x7Fu} << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    if (length > static_cast<uint64_t>(end_ - p_)) return Stop();
    r.data = p_;
    r.length = static_cast<size_t>(length);
    p_ += r.length;
    return true;
  }

 private:
  bool Stop() {
    p_ = end_;
    return false;
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace loopfile
