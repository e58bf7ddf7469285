/*
 * TLoopBytes appends tagged fields to a byte stream, each starting with a one-byte id and holding
 * numbers little-endian. File wraps that stream in a zero-filled header chunk and a data chunk
 * whose stated length can be made to differ from the real one. TTempDir makes a fresh folder under
 * the system temporary path and deletes it, with everything inside, when destroyed. ReadBytes,
 * WriteBytes and TinyPng deal in whole files as byte vectors.
 */
#pragma once
// Loop file images written byte by byte, independently of the program's writer, and a
// temporary folder that cleans up after itself.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TLoopBytes {
 public:
  TLoopBytes& Byte(uint8_t id, uint8_t v) { return Put({id, v}); }
  TLoopBytes& Word(uint8_t id, uint16_t v) { return Put({id, uint8_t(v), uint8_t(v >> 8)}); }
  TLoopBytes& Dword(uint8_t id, uint32_t v) {
    return Put({id, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  // The length goes before the data in 7-bit groups, lowest first, with the top bit set on every
  // group but the last: 300 becomes 0xAC 0x02, and an empty field gets a single 0x00.
  TLoopBytes& Var(uint8_t id, std::string_view data) {
    stream.push_back(id);
    for (uint32_t n = static_cast<uint32_t>(data.size());; n >>= 7) {
      stream.push_back(uint8_t((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
      if (n < 0x80) break;
    }
    stream.insert(stream.end(), data.begin(), data.end());
    return *this;
  }
  // Text fields carry a terminating NUL, so their encoded length counts it as well.
  TLoopBytes& Text(uint8_t id, std::string_view text) { return Var(id, std::string(text) + '\0'); }
  TLoopBytes& Raw(std::initializer_list<uint8_t> bytes) { return Put(bytes); }

  // The whole file: header chunk (payload of headerLength bytes) and data chunk.
  std::vector<uint8_t> File(int32_t headerLength = 6, std::optional<uint32_t> declaredLength = {}) const {
    std::vector<uint8_t> f = {'T', 'X', 'h', 'd'};
    Le32(f, static_cast<uint32_t>(headerLength));
    // The header payload is all zero bytes, and a negative headerLength writes none.
    for (int32_t i = 0; i < headerLength; ++i) f.push_back(0);
    f.insert(f.end(), {'T', 'X', 'd', 't'});
    // Without declaredLength the data chunk states the true stream size; a given value is written
    // unchanged, even if it is wrong.
    Le32(f, declaredLength.value_or(static_cast<uint32_t>(stream.size())));
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
  }

  // Payload of the data chunk, in the order fields were added; it is public, so tests can read or
  // alter the raw bytes.
  std::vector<uint8_t> stream;

 private:
  TLoopBytes& Put(std::initializer_list<uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    return *this;
  }
  static void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
  }
};

class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamborix-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder.
    path = mkdtemp(pattern.data());
  }
  ~TTempDir() {
    std::error_code error;
    // Owner permissions are added first so that remove_all can enter folders a test made
    // unreadable. Both calls report through error, so the destructor never throws.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path, error);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  std::filesystem::path path;
};

inline std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A real 2 x 3 pixel PNG file.
inline std::vector<uint8_t> TinyPng() {
  return {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
          0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x08, 0x02, 0x00, 0x00, 0x00, 0x36, 0x88, 0x49, 0xd6, 0x00,
          0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x60, 0x02,
          0x4e, 0x03, 0x00, 0x3e, 0xd6, 0x05, 0xfb, 0x58, 0x82, 0xcf, 0x46, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
          0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
}
