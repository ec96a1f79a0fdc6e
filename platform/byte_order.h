// Little-endian integers in byte buffers, as every file the suite writes stores them
// (INVNTORY.DAT, the *.PKL files, MORETAX.DAT, a WAV header). Byte is char or uint8_t.
#pragma once
#include <cstdint>
#include <string>

namespace karv {

// The low `bytes` bytes of value, lowest first. Pre: 1 <= bytes <= 8.
template <typename Byte>
constexpr void PutLe(Byte* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<Byte>((value >> (8 * i)) & 0xFF);
}
// The number the `bytes` bytes at in hold, lowest first. Pre: 1 <= bytes <= 8.
template <typename Byte>
constexpr uint64_t GetLe(const Byte* in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t(static_cast<uint8_t>(in[i])) << (8 * i);
  return value;
}

template <typename Byte>
constexpr uint16_t GetLe16(const Byte* in) {
  return static_cast<uint16_t>(GetLe(in, 2));
}
template <typename Byte>
constexpr uint32_t GetLe32(const Byte* in) {
  return static_cast<uint32_t>(GetLe(in, 4));
}
template <typename Byte>
constexpr uint64_t GetLe64(const Byte* in) {
  return GetLe(in, 8);
}

// The low `bytes` bytes of value appended to out, lowest first.
inline void AppendLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace karv
