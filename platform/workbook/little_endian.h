#pragma once
// Little-endian integers appended to a byte string, the byte order of both the compound
// file and the workbook records inside it.

#include <cstdint>
#include <cstring>
#include <string>

namespace vok::workbook {

inline void put8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
inline void put16(std::string& out, uint16_t v) {
  put8(out, static_cast<uint8_t>(v));
  put8(out, static_cast<uint8_t>(v >> 8));
}
inline void put32(std::string& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}
inline void put64(std::string& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}
inline void put_double(std::string& out, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  put64(out, bits);
}
// Overwrites two bytes at `at`.
inline void patch16(std::string& out, size_t at, uint16_t v) {
  out[at] = static_cast<char>(v);
  out[at + 1] = static_cast<char>(v >> 8);
}
inline void patch32(std::string& out, size_t at, uint32_t v) {
  patch16(out, at, static_cast<uint16_t>(v));
  patch16(out, at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace vok::workbook
