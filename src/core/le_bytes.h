// Little-endian 16-bit and 32-bit integers and 32-bit floats in byte
// buffers, the byte order of every file the program reads or writes: the
// one set of these helpers.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

inline uint16_t get_le_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline int16_t get_le16(const uint8_t* p) { return static_cast<int16_t>(get_le_u16(p)); }

inline uint32_t get_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline float get_le_float(const uint8_t* p) { return std::bit_cast<float>(get_le32(p)); }

inline void put_le_u16(uint8_t* p, uint16_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}

inline void put_le16(uint8_t* p, int16_t v) { put_le_u16(p, static_cast<uint16_t>(v)); }

inline void put_le32(uint8_t* p, uint32_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

inline void put_le_float(uint8_t* p, float v) { put_le32(p, std::bit_cast<uint32_t>(v)); }

// Appending forms, for building a whole file in memory before it is written.
inline void append_le16(std::string& out, int16_t v) {
  uint8_t b[2];
  put_le16(b, v);
  out.append(reinterpret_cast<const char*>(b), 2);
}

inline void append_le32(std::string& out, uint32_t v) {
  uint8_t b[4];
  put_le32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}

inline void append_le_float(std::string& out, float v) { append_le32(out, std::bit_cast<uint32_t>(v)); }
