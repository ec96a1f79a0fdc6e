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

#include <cpuid.h>

namespace karv::lzw {
// One cpuid leaf, asked directly: __builtin_cpu_supports links in the compiler's
// constructor that scans every feature leaf at each start of each program (some 0.3 ms
// of CPU in a virtual machine, where each cpuid traps), whether a backup is ever
// expanded or not.
bool HaveSsse3() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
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
