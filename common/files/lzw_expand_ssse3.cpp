// The expander with SSSE3, on x86 processors that have it: a string of up to 16 bytes
// is one load, one byte shuffle and one store.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/files/lzw.h"
#include "common/files/lzw_bits.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Only what is defined from here on is built for SSSE3; everything included above
// stays plain.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

#include "common/files/lzw_expander.h"

namespace karv::lzw {
namespace {

// Row n moves the last n of 16 bytes to the front.
struct ShiftRows {
  alignas(16) uint8_t row[17][16];
  constexpr ShiftRows() : row() {
    for (int n = 0; n <= 16; ++n)
      for (int i = 0; i < 16; ++i) row[n][i] = static_cast<uint8_t>((16 - n + i) & 15);
  }
};
constexpr ShiftRows kShiftRows;

struct Ssse3Copier {
  static constexpr size_t kSpan = 16;
  static void Copy(uint8_t* dst, const uint8_t* src, size_t n) {
    if (n <= 16) {
      // The 16 bytes that end with the string, its first byte shuffled to the front.
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16));
      v = _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(kShiftRows.row[n])));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
    } else {
      std::memcpy(dst, src, n);
    }
  }
};

}  // namespace

int ExpandSsse3(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  return ExpandWith<Ssse3Copier>(in, out, counts);
}

}  // namespace karv::lzw

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace karv::lzw {
bool HaveSsse3() {
  return __builtin_cpu_supports("ssse3");
}
}  // namespace karv::lzw

#else  // not x86

#include "common/files/lzw_expander.h"

namespace karv::lzw {
bool HaveSsse3() {
  return false;
}
int ExpandSsse3(ByteSource& in, ByteSink& out, CodecCounts* counts) {
  return ExpandPlain(in, out, counts);
}
}  // namespace karv::lzw

#endif
