// The window: the game's picture scaled by the largest whole factor that
// fits, nearest neighbour, centred on black; Alt+Enter's desktop fullscreen.
// With a GPU the picture goes through an SDL renderer (vsync, a streaming
// ARGB texture); where GL itself would draw on the CPU it is scaled by hand
// straight into the window's surface, which costs a fraction of that (and
// then no GL is loaded: host/window/gl_probe.h).
// Main thread only (SDL's video belongs to the thread that started it).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/window/gl_probe.h"
#include "seam/frame.h"
#include "host/picture/picture.h"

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
  void toggleFullscreen();
  SDL_Window* window() const { return window_; }

 private:
  bool openRenderer(GlProbe::Answer gl);
  bool openSurface();
  bool openTexture();
  bool sizeWithinLimit();
  void present();
  void drawToSurface(const Frame& frame);
  // The same pixels as the picture shown, another palette: only the rows
  // holding a changed colour are drawn and uploaded.
  void showPaletteChange(const Frame& frame);
  void remember(const Frame& frame, const Picture& picture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // null: drawn straight into the window surface
  SDL_Texture* texture_ = nullptr;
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
