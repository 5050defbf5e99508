// The window: the game's picture fitted to it (fit.h: a whole factor with
// nearest pixels, or the sharp scale), centred on black, with the host's
// overlay over it; Alt+Enter's desktop fullscreen. With a GPU the picture
// goes through an SDL renderer (vsync, a streaming ARGB texture, enlarged
// into a texture of its own and brought down linearly for the sharp
// scale); where GL itself would draw on the CPU it is scaled by hand
// straight into the window's surface, which costs a fraction of that (and
// then no GL is loaded: host/window/gl_probe.h).
// Main thread only (SDL's video belongs to the thread that started it).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/window/gl_probe.h"
#include "seam/frame.h"
#include "host/picture/fit.h"
#include "host/picture/overlay.h"
#include "host/picture/picture.h"
#include "host/picture/sharp_scaler.h"

namespace vortaki {

class WindowVideo {
 public:
  WindowVideo() = default;
  ~WindowVideo();
  WindowVideo(const WindowVideo&) = delete;
  WindowVideo& operator=(const WindowVideo&) = delete;

  // Opens the window (2x where the desktop has room, else 1x). False, with
  // SDL_GetError set, when there is no display.
  // `scale`: the player's fixed scale, as far as the desktop has room (it
  // then also caps the picture's scale in a larger window); 0 for the above.
  // `gl`: whether GL draws on the CPU, when known.
  bool open(const char* title, bool fullscreen = false, int scale = 0, GlProbe::Answer gl = GlProbe::Answer::Unknown);
  void setTitle(const char* title);
  // Shows a new picture.
  void show(const Frame& frame);
  // Draws the picture again after an expose or a resize (the window's
  // surface may be new): `frame` is the one shown last.
  void redraw(const Frame& frame);
  // The host's layer over the picture (null: none); it must outlive the
  // window. After it changes, overlayChanged draws the picture shown again.
  void setOverlay(const Overlay* overlay) { overlay_ = overlay; }
  void overlayChanged(const Frame& frame) { redraw(frame); }
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  SDL_Window* window() const { return window_; }

 private:
  bool openRenderer(GlProbe::Answer gl);
  bool openSurface();
  bool openTexture();
  bool sizeWithinLimit();
  void present();
  // The picture's fit in a target of w x h; says once when a fixed scale
  // the player asked for has no room.
  Fit fitIn(int w, int h);
  // The overlay into its texture when it changed (renderer only).
  void uploadOverlay();
  // Whether the overlay is drawn over the picture now: it has ink and the picture's height.
  bool overlayShown() const;
  // The texture the sharp scale enlarges into, at k x ky of the picture.
  bool enlargedTexture(int kx, int ky);
  void drawToSurface(const Frame& frame);
  // The same pixels as the picture shown, another palette: only the rows
  // holding a changed colour are drawn and uploaded.
  void showPaletteChange(const Frame& frame);
  void remember(const Frame& frame, const Picture& picture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // null: drawn straight into the window surface
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* overlayTexture_ = nullptr;  // the overlay's inks over transparent
  SDL_Texture* enlarged_ = nullptr;
  int enlargedW_ = 0, enlargedH_ = 0;
  const Overlay* overlay_ = nullptr;
  std::uint64_t uploadedOverlay_ = ~std::uint64_t{0};  // the overlay's version in its texture
  std::uint64_t drawnOverlay_ = ~std::uint64_t{0};     // and in the window
  SharpScaler scaler_;
  bool saidReduced_ = false;
  std::vector<std::uint8_t> page_;  // the text screen's picture
  int height_ = kScreenHeight;
  // What the window shows, for a change of palette alone.
  struct Shown {
    bool valid = false;
    ScreenMode mode = ScreenMode::Text;
    std::uint64_t pixelsVersion = 0;
    ColourTable colours{};
    const SDL_Surface* surface = nullptr;
    int w = 0, h = 0;
  } shown_;
  std::vector<std::uint16_t> rowAttributes_;  // of the pixels shown, once asked for
  std::uint64_t rowAttributesOf_ = ~std::uint64_t{0};
  bool fullscreen_ = false;
  int maxScale_ = 0;
  int windowedW_ = 0, windowedH_ = 0;
  int maxW_ = 0, maxH_ = 0;  // no bigger window is drawn
};

}  // namespace vortaki
