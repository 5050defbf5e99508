// The picture's hot loop: on the title the palette changes at every refresh,
// so every row of the window goes through here 60 times a second.
#include "host/picture/row_converter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vortaki {

namespace {

std::uint32_t* rowOf(std::uint32_t* out, std::ptrdiff_t pitch, int r) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) + pitch * r);
}

#if defined(__x86_64__) || defined(__i386__)
// The colours' bytes as four tables of sixteen, one per byte of an XRGB
// pixel, for the shuffles that look a colour up.
using BytePlanes = std::uint8_t[4][16];
void splitIntoBytePlanes(const ColourTable& colours, BytePlanes& bytes) {
  for (int i = 0; i < 16; ++i) {
    for (int b = 0; b < 4; ++b) bytes[b][i] = static_cast<std::uint8_t>(colours[i] >> (8 * b));
  }
}

// Four pixels repeated across: Scale vectors of four.
template <int Scale>
__attribute__((target("ssse3"))) inline void storeWide(__m128i v, __m128i*& row) {
  if constexpr (Scale == 1) {
    _mm_storeu_si128(row++, v);
  } else if constexpr (Scale == 2) {
    _mm_storeu_si128(row++, _mm_unpacklo_epi32(v, v));
    _mm_storeu_si128(row++, _mm_unpackhi_epi32(v, v));
  } else if constexpr (Scale == 3) {
    _mm_storeu_si128(row++, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
    _mm_storeu_si128(row++, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
    _mm_storeu_si128(row++, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
  } else {
    _mm_storeu_si128(row++, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0)));
    _mm_storeu_si128(row++, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
    _mm_storeu_si128(row++, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
    _mm_storeu_si128(row++, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
  }
}

// Sixteen attributes per step: each picks the four bytes of its colour out
// of four 16-byte tables (pshufb); the colours are repeated across by
// shuffles and stored into every output row straight from the registers.
template <int Scale>
__attribute__((target("ssse3"))) void convertRowSsse3(const std::uint8_t* src, int blocks, const ColourTable& colours,
                                                      std::uint32_t* out, std::ptrdiff_t pitch) {
  alignas(16) BytePlanes bytes;
  splitIntoBytePlanes(colours, bytes);
  const __m128i t0 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[0]));
  const __m128i t1 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[1]));
  const __m128i t2 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[2]));
  const __m128i t3 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[3]));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  __m128i* rows[Scale];
  for (int r = 0; r < Scale; ++r) rows[r] = reinterpret_cast<__m128i*>(rowOf(out, pitch, r));
  for (int block = 0; block < blocks; ++block, src += 16) {
    const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), low4);
    const __m128i b0 = _mm_shuffle_epi8(t0, index), b1 = _mm_shuffle_epi8(t1, index);
    const __m128i b2 = _mm_shuffle_epi8(t2, index), b3 = _mm_shuffle_epi8(t3, index);
    const __m128i low01 = _mm_unpacklo_epi8(b0, b1), high01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i low23 = _mm_unpacklo_epi8(b2, b3), high23 = _mm_unpackhi_epi8(b2, b3);
    const __m128i p0 = _mm_unpacklo_epi16(low01, low23), p1 = _mm_unpackhi_epi16(low01, low23);
    const __m128i p2 = _mm_unpacklo_epi16(high01, high23), p3 = _mm_unpackhi_epi16(high01, high23);
    for (int r = 0; r < Scale; ++r) {
      storeWide<Scale>(p0, rows[r]);
      storeWide<Scale>(p1, rows[r]);
      storeWide<Scale>(p2, rows[r]);
      storeWide<Scale>(p3, rows[r]);
    }
  }
}

// At 1x with AVX2, thirty-two attributes per step: the same look-ups on
// both 16-byte halves at once, whose colours are then put back in order
// by moving 16-byte lanes. Fewer shuffles per pixel than the above, which
// is what sets the pace at 1x. False where the CPU lacks AVX2.
__attribute__((target("avx2"))) void convertRowAvx2(const std::uint8_t* src, int blocks, const ColourTable& colours,
                                                    std::uint32_t* out) {
  alignas(16) BytePlanes bytes;
  splitIntoBytePlanes(colours, bytes);
  __m256i t[4];
  for (int b = 0; b < 4; ++b) t[b] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes[b])));
  const __m256i t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3];
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  auto* row = reinterpret_cast<__m256i*>(out);
  for (int block = 0; block < blocks; ++block, src += 32) {
    const __m256i index = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), low4);
    const __m256i b0 = _mm256_shuffle_epi8(t0, index), b1 = _mm256_shuffle_epi8(t1, index);
    const __m256i b2 = _mm256_shuffle_epi8(t2, index), b3 = _mm256_shuffle_epi8(t3, index);
    const __m256i low01 = _mm256_unpacklo_epi8(b0, b1), high01 = _mm256_unpackhi_epi8(b0, b1);
    const __m256i low23 = _mm256_unpacklo_epi8(b2, b3), high23 = _mm256_unpackhi_epi8(b2, b3);
    // Each lane holds four pixels of its half: p0 pixels 0-3 and 16-19, p1 4-7 and 20-23, ...
    const __m256i p0 = _mm256_unpacklo_epi16(low01, low23), p1 = _mm256_unpackhi_epi16(low01, low23);
    const __m256i p2 = _mm256_unpacklo_epi16(high01, high23), p3 = _mm256_unpackhi_epi16(high01, high23);
    _mm256_storeu_si256(row++, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(row++, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(row++, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(row++, _mm256_permute2x128_si256(p2, p3, 0x31));
  }
}

int convertRowWide(const std::uint8_t* src, int count, const ColourTable& colours, int scale, std::uint32_t* out) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (scale != 1 || !avx2) return 0;
  convertRowAvx2(src, count / 32, colours, out);
  return count / 32 * 32;
}

// False where the CPU lacks SSSE3 or the scale has no fast version.
bool convertRowFast(const std::uint8_t* src, int blocks, const ColourTable& colours, int scale, std::uint32_t* out,
                    std::ptrdiff_t pitch) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (!ssse3) return false;
  switch (scale) {
    case 1: convertRowSsse3<1>(src, blocks, colours, out, pitch); return true;
    case 2: convertRowSsse3<2>(src, blocks, colours, out, pitch); return true;
    case 3: convertRowSsse3<3>(src, blocks, colours, out, pitch); return true;
    case 4: convertRowSsse3<4>(src, blocks, colours, out, pitch); return true;
    default: return false;
  }
}
#else
int convertRowWide(const std::uint8_t*, int, const ColourTable&, int, std::uint32_t*) { return 0; }
bool convertRowFast(const std::uint8_t*, int, const ColourTable&, int, std::uint32_t*, std::ptrdiff_t) { return false; }
#endif

}  // namespace

void convertRowPlain(const std::uint8_t* attributes, int count, const ColourTable& colours, int scale,
                     std::uint32_t* out, std::ptrdiff_t pitch) {
  for (int r = 0; r < scale; ++r) {
    std::uint32_t* row = rowOf(out, pitch, r);
    for (int x = 0; x < count; ++x) {
      const std::uint32_t c = colours[attributes[x] & 15u];
      for (int k = 0; k < scale; ++k) *row++ = c;
    }
  }
}

void convertRow(const std::uint8_t* attributes, int count, const ColourTable& colours, int scale, std::uint32_t* out,
                std::ptrdiff_t pitch) {
  int done = convertRowWide(attributes, count, colours, scale, out);
  const int blocks = (count - done) / 16;
  if (convertRowFast(attributes + done, blocks, colours, scale, out + done * scale, pitch)) done += blocks * 16;
  if (done < count) convertRowPlain(attributes + done, count - done, colours, scale, out + done * scale, pitch);
}

}  // namespace vortaki
