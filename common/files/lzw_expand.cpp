// The expander without instruction-set extensions, and the choice of variant.
#include <bit>
#include <cstring>

#include "common/files/lzw.h"
#include "common/files/lzw_expander.h"

namespace karv {

namespace lzw {
namespace {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) {
  std::memcpy(p, &v, 8);
}

// Strings of up to 16 bytes in 64-bit words.
struct PlainCopier {
  static constexpr size_t kSpan = 8;
  static void Copy(uint8_t* dst, const uint8_t* src, size_t n) {
    static_assert(std::endian::native == std::endian::little);
    if (n <= 8) {
      // The 8 bytes that end with the string, shifted down to its first byte.
      Store64(dst, Load64(src + n - 8) >> (64 - 8 * n));
    } else if (n <= 16) {
      Store64(dst, Load64(src));
      Store64(dst + n - 8, Load64(src + n - 8));
    } else {
      std::memcpy(dst, src, n);
    }
  }
};

}  // namespace

int ExpandPlain(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  return ExpandWith<PlainCopier>(in, out, counts);
}

}  // namespace lzw

int ExpandStream(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  static const bool ssse3 = lzw::HaveSsse3();
  return ssse3 ? lzw::ExpandSsse3(in, out, counts) : lzw::ExpandPlain(in, out, counts);
}

}  // namespace karv
