// The window, and the two ways a picture gets into it.
#include "host/window/window_video.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "services/frame_rgb.h"

namespace vortaki {

std::array<std::uint32_t, 16> argbPalette(const std::array<Rgb6, 16>& palette) {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb6 c = palette[i];
    argb[i] = 0xFF000000u | (std::uint32_t{dacLevelTo8Bit(c.r & 63)} << 16) |
              (std::uint32_t{dacLevelTo8Bit(c.g & 63)} << 8) | dacLevelTo8Bit(c.b & 63);
  }
  return argb;
}

namespace {

// Two pixels per look-up, where the CPU lacks SSSE3.
void attributeRowByPairs(const std::uint8_t* src, const std::array<std::uint32_t, 16>& colours, std::uint32_t* out) {
  std::array<std::uint64_t, 256> pairs;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::uint32_t two[2] = {colours[i & 15], colours[i >> 4]};
    std::memcpy(&pairs[i], two, sizeof two);
  }
  for (int x = 0; x < kScreenWidth; x += 2) {
    const unsigned index = (src[x] & 15u) | ((src[x + 1] & 15u) << 4);
    std::memcpy(out + x, &pairs[index], 8);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels per step: each attribute picks its blue, green and red
// byte out of a 16-byte table (pshufb). On the title the palette changes at
// every refresh, so the whole screen goes through here 60 times a second.
__attribute__((target("ssse3"))) void attributeRowBySsse3(const std::uint8_t* src,
                                                          const std::array<std::uint32_t, 16>& colours,
                                                          std::uint32_t* out) {
  alignas(16) std::uint8_t blue[16], green[16], red[16];
  for (int i = 0; i < 16; ++i) {
    blue[i] = static_cast<std::uint8_t>(colours[i]);
    green[i] = static_cast<std::uint8_t>(colours[i] >> 8);
    red[i] = static_cast<std::uint8_t>(colours[i] >> 16);
  }
  const __m128i tb = _mm_load_si128(reinterpret_cast<const __m128i*>(blue));
  const __m128i tg = _mm_load_si128(reinterpret_cast<const __m128i*>(green));
  const __m128i tr = _mm_load_si128(reinterpret_cast<const __m128i*>(red));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
  for (int x = 0; x < kScreenWidth; x += 16) {
    const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), low4);
    const __m128i b = _mm_shuffle_epi8(tb, index), g = _mm_shuffle_epi8(tg, index), r = _mm_shuffle_epi8(tr, index);
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, alpha), raHigh = _mm_unpackhi_epi8(r, alpha);
    auto* o = reinterpret_cast<__m128i*>(out + x);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bgLow, raLow));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLow, raLow));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
  }
}
#endif

}  // namespace

void attributeRowToArgb(const std::uint8_t* attributes, const std::array<std::uint32_t, 16>& colours,
                        std::uint32_t* out) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    attributeRowBySsse3(attributes, colours, out);
    return;
  }
#endif
  attributeRowByPairs(attributes, colours, out);
}

void frameToArgb(const Frame& frame, std::vector<std::uint32_t>& argb, int& height, std::vector<std::uint8_t>& rgb) {
  argb.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  if (frame.mode == ScreenMode::Graphics640x480) {
    height = kScreenHeight;
    const std::array<std::uint32_t, 16> colours = argbPalette(frame.palette);
    for (int y = 0; y < kScreenHeight; ++y) {
      attributeRowToArgb(frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * kScreenWidth, colours,
                         argb.data() + static_cast<std::ptrdiff_t>(y) * kScreenWidth);
    }
    return;
  }
  int w = 0, h = 0;
  frameToRgb(frame, rgb, w, h);
  w = std::clamp(w, 0, kScreenWidth);
  h = std::clamp(h, 0, kScreenHeight);
  if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3 > rgb.size()) w = h = 0;
  height = h > 0 ? h : kScreenHeight;
  std::fill(argb.begin(), argb.end(), 0xFF000000u);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      argb[static_cast<std::size_t>(y) * kScreenWidth + x] =
          0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
  }
}

Placement placePicture(int w, int h, int height) {
  const int scale = std::max(1, std::min(w / kScreenWidth, h / std::max(height, 1)));
  return {scale, (w - kScreenWidth * scale) / 2, (h - height * scale) / 2};
}

namespace {

// True when the GL renderer draws on the CPU (llvmpipe, softpipe, swrast).
bool drawsOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char*(APIENTRY*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(getString(GL_RENDERER));
  if (name == nullptr) return false;
  return std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
         std::strstr(name, "swrast") != nullptr;
}

bool isXrgb(const SDL_Surface* s) {
  return s != nullptr && s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000u &&
         s->format->Gmask == 0xFF00u && s->format->Bmask == 0xFFu;
}

}  // namespace

WindowVideo::~WindowVideo() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowVideo::open(const char* title) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kScreenWidth && usable.h >= 2 * kScreenHeight) {
    scale = 2;
  }
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kScreenWidth,
                             scale * kScreenHeight, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  if (!openRenderer()) return false;
  show(Frame{});  // black until the first picture
  return true;
}

bool WindowVideo::openRenderer() {
  // A renderer the player asked for (SDL_RENDER_DRIVER) is taken as it is.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && !chosen && drawsOnCpu(renderer_)) {
    // No GPU: the window's own surface, straight to the X server (SDL would
    // otherwise put that surface through GL too).
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (isXrgb(SDL_GetWindowSurface(window_))) return true;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kScreenHeight);
  if (texture_ == nullptr) return false;
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  return true;
}

void WindowVideo::show(const Frame& frame) {
  if (window_ == nullptr) return;
  if (renderer_ == nullptr) {
    drawToSurface(frame);
    return;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (frame.mode == ScreenMode::Graphics640x480 && SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    height_ = kScreenHeight;
    const std::array<std::uint32_t, 16> colours = argbPalette(frame.palette);
    for (int y = 0; y < kScreenHeight; ++y) {
      attributeRowToArgb(frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * kScreenWidth, colours,
                         reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * pitch));
    }
    SDL_UnlockTexture(texture_);
  } else {
    frameToArgb(frame, picture_, height_, rgb_);
    const SDL_Rect rows{0, 0, kScreenWidth, height_};
    SDL_UpdateTexture(texture_, &rows, picture_.data(), kScreenWidth * 4);
  }
  present();
}

void WindowVideo::redraw(const Frame& frame) {
  if (renderer_ == nullptr) {
    drawToSurface(frame);
  } else {
    present();
  }
}

void WindowVideo::present() {
  SDL_RenderSetLogicalSize(renderer_, kScreenWidth, height_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect source{0, 0, kScreenWidth, height_};
  SDL_RenderCopy(renderer_, texture_, &source, nullptr);
  SDL_RenderPresent(renderer_);
}

void WindowVideo::drawToSurface(const Frame& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!isXrgb(surface)) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const bool graphics = frame.mode == ScreenMode::Graphics640x480;
  std::array<std::uint32_t, 16> colours{};
  if (graphics) {
    height_ = kScreenHeight;
    colours = argbPalette(frame.palette);
    picture_.resize(kScreenWidth);  // one row, for scales above 1
  } else {
    frameToArgb(frame, picture_, height_, rgb_);
  }
  const int w = surface->w, h = surface->h;
  const Placement at = placePicture(w, h, height_);
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  const auto rowAt = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * surface->pitch);
  };
  // The part of the scaled picture inside the window (all of it, unless the
  // window is smaller than the picture).
  const int left = std::max(at.x, 0), right = std::min(at.x + kScreenWidth * at.scale, w);
  const bool direct = at.scale == 1 && at.x >= 0 && right - left == kScreenWidth;
  int previousSource = -1;
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = rowAt(y);
    const int sy = y - at.y;
    if (sy < 0 || sy >= height_ * at.scale || right <= left) {
      std::fill(row, row + w, 0xFF000000u);
      continue;
    }
    const int source = sy / at.scale;
    if (source == previousSource) {  // the same picture row again: copy the one above
      std::memcpy(row, rowAt(y - 1), static_cast<std::size_t>(w) * 4);
      continue;
    }
    previousSource = source;
    std::fill(row, row + left, 0xFF000000u);
    std::fill(row + right, row + w, 0xFF000000u);
    const std::uint8_t* attributes = frame.pixels.data() + static_cast<std::ptrdiff_t>(source) * kScreenWidth;
    if (graphics && direct) {
      attributeRowToArgb(attributes, colours, row + left);
      continue;
    }
    const std::uint32_t* src = picture_.data() + static_cast<std::ptrdiff_t>(source) * kScreenWidth;
    if (graphics) {
      attributeRowToArgb(attributes, colours, picture_.data());
      src = picture_.data();
    }
    if (left == at.x && right == at.x + kScreenWidth * at.scale) {
      // The whole row fits: each picture pixel becomes `scale` window pixels.
      std::uint32_t* out = row + left;
      for (int sx = 0; sx < kScreenWidth; ++sx, out += at.scale) std::fill(out, out + at.scale, src[sx]);
    } else {
      for (int x = left; x < right; ++x) row[x] = src[(x - at.x) / at.scale];
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
}

void WindowVideo::toggleFullscreen() {
  if (window_ == nullptr) return;
  if (!fullscreen_) {
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = true;
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    fullscreen_ = false;
    // Leaving desktop fullscreen does not always give the size back.
    if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
  }
}

}  // namespace vortaki
