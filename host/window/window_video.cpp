// The window, and the two ways a picture gets into it.
#include "host/window/window_video.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vortaki {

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

// The largest window worth drawing: all the displays together, and never so
// big that SDL's sizes of the window's pixels (32-bit) could overflow.
SDL_Rect largestWindow() {
  constexpr int kSaneSide = 16384;
  SDL_Rect all{0, 0, kScreenWidth, kScreenHeight};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
  }
  return SDL_Rect{0, 0, std::clamp(all.w, kScreenWidth, kSaneSide), std::clamp(all.h, kScreenHeight, kSaneSide)};
}

bool isXrgb(const SDL_Surface* s) {
  return s != nullptr && s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000u &&
         s->format->Gmask == 0xFF00u && s->format->Bmask == 0xFFu;
}

}  // namespace

WindowVideo::~WindowVideo() {
  for (SDL_Texture* t : {texture_, overlayTexture_, enlarged_}) {
    if (t != nullptr) SDL_DestroyTexture(t);
  }
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowVideo::open(const char* title, bool fullscreen, int scale, GlProbe::Answer gl) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  maxScale_ = scale;
  const int wanted = scale > 0 ? scale : 2;
  scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::clamp(std::min(usable.w / kScreenWidth, usable.h / kScreenHeight), 1, wanted);
  }
  // Hidden and nameless until the renderer is chosen: SDL makes the window
  // anew for a GL renderer (twice, where GL draws on the CPU), and neither
  // the player nor a program looking for "VORTAKI" should see the ones that go.
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kScreenWidth,
                             scale * kScreenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  const SDL_Rect largest = largestWindow();
  maxW_ = largest.w;
  maxH_ = largest.h;
  SDL_SetWindowMaximumSize(window_, maxW_, maxH_);
  if (!openRenderer(gl)) return false;
  SDL_SetWindowTitle(window_, title);
  SDL_ShowWindow(window_);
  if (fullscreen) toggleFullscreen();
  show(Frame{});  // black until the first picture
  return true;
}

void WindowVideo::setTitle(const char* title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title);
}

bool WindowVideo::openRenderer(GlProbe::Answer gl) {
  // A renderer the player asked for (SDL_RENDER_DRIVER) is taken as it is.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!chosen && gl == GlProbe::Answer::OnCpu) return openSurface();
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && !chosen && drawsOnCpu(renderer_)) {
    // The probe could not tell: what GL loaded stays, but its drawing goes.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return openSurface();
  }
  return openTexture();
}

// No GPU: the window's own surface, straight to the X server (SDL would
// otherwise put that surface through GL too).
bool WindowVideo::openSurface() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (isXrgb(SDL_GetWindowSurface(window_))) return true;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return openTexture();
}

bool WindowVideo::openTexture() {
  if (renderer_ == nullptr) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kScreenHeight);
  overlayTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                      kScreenHeight);
  if (texture_ == nullptr || overlayTexture_ == nullptr) return false;
  SDL_SetTextureBlendMode(overlayTexture_, SDL_BLENDMODE_BLEND);
  return true;
}

Fit WindowVideo::fitIn(int w, int h) {
  const Fit fit = fitPicture(w, h, height_, maxScale_);
  if (fit.reduced && !saidReduced_) {
    std::fprintf(stderr, "vortaki: scale %d does not fit in %d x %d; showing %dx\n", maxScale_, w, h, fit.scale);
    saidReduced_ = true;
  }
  return fit;
}

// A window made bigger than the limit or smaller than the picture from
// outside (no window manager to keep to the limits, or one that ignores
// them, a client resizing it) is put back and not drawn at that size.
bool WindowVideo::sizeWithinLimit() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (fullscreen_ || (w <= maxW_ && h <= maxH_ && w >= kScreenWidth && h >= kScreenHeight)) return true;
  SDL_SetWindowSize(window_, std::clamp(w, kScreenWidth, maxW_), std::clamp(h, kScreenHeight, maxH_));
  return false;
}

void WindowVideo::show(const Frame& frame) {
  if (window_ == nullptr || !sizeWithinLimit()) return;
  const bool overlayMoved = overlay_ != nullptr && overlay_->version() != drawnOverlay_;
  if (shown_.valid && frame.mode == shown_.mode && frame.pixelsVersion == shown_.pixelsVersion && !overlayMoved) {
    showPaletteChange(frame);
    return;
  }
  if (renderer_ == nullptr) {
    drawToSurface(frame);
    return;
  }
  const Picture picture = pictureOf(frame, page_);
  height_ = picture.height;
  const SDL_Rect rows{0, 0, kScreenWidth, height_};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) != 0) return;
  drawPicture(picture, PixelRows{static_cast<std::uint8_t*>(pixels), pitch, kScreenWidth, height_});
  SDL_UnlockTexture(texture_);
  remember(frame, picture);
  present();
}

void WindowVideo::remember(const Frame& frame, const Picture& picture) {
  shown_.valid = true;
  shown_.mode = frame.mode;
  shown_.pixelsVersion = frame.pixelsVersion;
  shown_.colours = picture.colours;
}

void WindowVideo::showPaletteChange(const Frame& frame) {
  // The text screen's colours are fixed: the same pixels are the same picture.
  if (frame.mode != ScreenMode::Graphics640x480) return;
  const Picture picture = pictureOf(frame, page_);
  const std::uint16_t changed = changedAttributes(picture.colours, shown_.colours);
  if (changed == 0) return;
  SDL_Surface* surface = nullptr;
  if (renderer_ == nullptr) {
    surface = SDL_GetWindowSurface(window_);
    // A new surface (the window was resized) holds nothing yet.
    if (!isXrgb(surface) || surface != shown_.surface || surface->w != shown_.w || surface->h != shown_.h) {
      drawToSurface(frame);
      return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  }
  if (rowAttributesOf_ != frame.pixelsVersion) {
    attributesByRow(picture, rowAttributes_);
    rowAttributesOf_ = frame.pixelsVersion;
  }
  shown_.colours = picture.colours;
  std::vector<SDL_Rect> rects;
  const auto changes = [&](int y) { return y < picture.height && (rowAttributes_[static_cast<std::size_t>(y)] & changed) != 0; };
  for (int first = 0; first < picture.height; ++first) {
    if (!changes(first)) continue;
    int last = first + 1;
    while (changes(last)) ++last;
    if (surface != nullptr) {
      const PixelRows target{static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h};
      const Fit fit = fitIn(surface->w, surface->h);
      const Band band = fit.scale > 0
                            ? drawPictureRows(picture, target, Placement{fit.scale, fit.rect.x, fit.rect.y}, first, last)
                            : scaler_.draw(picture, target, fit.rect, first, last);
      const int left = std::max(fit.rect.x, 0);
      rects.push_back({left, band.y, std::min(fit.rect.x + fit.rect.w, surface->w) - left, band.height});
    } else {
      const SDL_Rect rows{0, first, kScreenWidth, last - first};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) == 0) {
        drawPictureRows(picture, PixelRows{static_cast<std::uint8_t*>(pixels), pitch, kScreenWidth, last - first},
                        Placement{1, 0, -first}, first, last);
        SDL_UnlockTexture(texture_);
      }
    }
    first = last;
  }
  if (surface != nullptr) {
    // The redrawn rows may lie under the overlay; over the others it gives
    // the same pixels again, so only the rects above go to the window.
    if (overlayShown() && !rects.empty()) {
      const PixelRows target{static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h};
      composeOverlay(*overlay_, target, fitIn(surface->w, surface->h).rect);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  } else {
    present();
  }
}

void WindowVideo::redraw(const Frame& frame) {
  if (window_ == nullptr || !sizeWithinLimit()) return;
  if (renderer_ == nullptr) {
    drawToSurface(frame);
  } else {
    present();
  }
}

bool WindowVideo::overlayShown() const {
  return overlay_ != nullptr && !overlay_->empty() && overlay_->height() == height_;
}

void WindowVideo::uploadOverlay() {
  if (!overlayShown() || overlayTexture_ == nullptr || uploadedOverlay_ == overlay_->version()) return;
  const SDL_Rect rows{0, 0, kScreenWidth, overlay_->height()};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(overlayTexture_, &rows, &pixels, &pitch) != 0) return;
  const PixelRows target{static_cast<std::uint8_t*>(pixels), pitch, kScreenWidth, overlay_->height()};
  for (int y = 0; y < target.height; ++y) std::fill(target.row(y), target.row(y) + kScreenWidth, 0u);
  composeOverlay(*overlay_, target, PictureRect{0, 0, kScreenWidth, overlay_->height()});
  SDL_UnlockTexture(overlayTexture_);
  uploadedOverlay_ = overlay_->version();
}

bool WindowVideo::enlargedTexture(int w, int h) {
  if (enlarged_ != nullptr && enlargedW_ == w && enlargedH_ == h) return true;
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (enlarged_ == nullptr) return false;
  SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  enlargedW_ = w;
  enlargedH_ = h;
  return true;
}

void WindowVideo::present() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Fit fit = fitIn(w, h);
  const SDL_Rect target{fit.rect.x, fit.rect.y, fit.rect.w, fit.rect.h};
  const SDL_Rect source{0, 0, kScreenWidth, height_};
  const bool overlay = overlayShown();
  uploadOverlay();
  if (overlay_ != nullptr) drawnOverlay_ = overlay_->version();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // The sharp scale: nearest up by the next whole factor into a texture of
  // its own, then linear down to the size; the overlay goes with the picture.
  const int kx = fit.rect.w / kScreenWidth + 1, ky = fit.rect.h / height_ + 1;
  if (fit.scale == 0 && enlargedTexture(kScreenWidth * kx, height_ * ky) && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
    SDL_RenderCopy(renderer_, texture_, &source, nullptr);
    if (overlay) SDL_RenderCopy(renderer_, overlayTexture_, &source, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, enlarged_, nullptr, &target);
  } else {
    SDL_RenderCopy(renderer_, texture_, &source, &target);
    if (overlay) SDL_RenderCopy(renderer_, overlayTexture_, &source, &target);
  }
  SDL_RenderPresent(renderer_);
}

void WindowVideo::drawToSurface(const Frame& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!isXrgb(surface)) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const Picture picture = pictureOf(frame, page_);
  height_ = picture.height;
  const PixelRows target{static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h};
  const Fit fit = fitIn(surface->w, surface->h);
  drawFitted(picture, target, fit, scaler_);
  if (overlayShown()) composeOverlay(*overlay_, target, fit.rect);
  if (overlay_ != nullptr) drawnOverlay_ = overlay_->version();
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  remember(frame, picture);
  shown_.surface = surface;
  shown_.w = surface->w;
  shown_.h = surface->h;
  SDL_UpdateWindowSurface(window_);
}

void WindowVideo::toggleFullscreen() {
  if (window_ == nullptr) return;
  if (!fullscreen_) {
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = true;
    // No mouse pointer over the picture in full screen.
    if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_ShowCursor(SDL_ENABLE);
    fullscreen_ = false;
    // Leaving desktop fullscreen does not always give the size back.
    if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
  }
}

}  // namespace vortaki
