// The window: the game's picture scaled by the largest whole factor that
// fits, nearest neighbour, centred on black; Alt+Enter's desktop fullscreen.
// With a GPU the picture goes through an SDL renderer (vsync, a streaming
// ARGB texture); where GL itself would draw on the CPU it is scaled by hand
// straight into the window's surface, which costs a fraction of that.
// Main thread only (SDL's video belongs to the thread that started it).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/frame.h"

namespace vortaki {

// The 16 attributes through the palette, as ARGB8888 with each 6-bit DAC
// level v shown as round(v x 255 / 63).
std::array<std::uint32_t, 16> argbPalette(const std::array<Rgb6, 16>& palette);

// One row of the graphics screen through the palette, as ARGB8888.
void attributeRowToArgb(const std::uint8_t* attributes, const std::array<std::uint32_t, 16>& colours,
                        std::uint32_t* out);

// The picture as the player sees it, ARGB8888, 640 wide; `height` is 480, or
// 400 for the text screen. `rgb` is scratch space for the text screen.
void frameToArgb(const Frame& frame, std::vector<std::uint32_t>& argb, int& height, std::vector<std::uint8_t>& rgb);

// Where a picture of 640 x height lands in a window of w x h: the largest
// whole scale that fits (at least 1), centred.
struct Placement {
  int scale, x, y;
};
Placement placePicture(int w, int h, int height);

class WindowVideo {
 public:
  WindowVideo() = default;
  ~WindowVideo();
  WindowVideo(const WindowVideo&) = delete;
  WindowVideo& operator=(const WindowVideo&) = delete;

  // Opens the window (2x where the desktop has room, else 1x). False, with
  // SDL_GetError set, when there is no display.
  bool open(const char* title);
  // Shows a new picture.
  void show(const Frame& frame);
  // Draws the picture again after an expose or a resize (the window's
  // surface may be new): `frame` is the one shown last.
  void redraw(const Frame& frame);
  void toggleFullscreen();
  SDL_Window* window() const { return window_; }

 private:
  bool openRenderer();
  void present();
  void drawToSurface(const Frame& frame);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // null: drawn straight into the window surface
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> picture_;  // the text screen, and rows to be scaled
  int height_ = kScreenHeight;
  std::vector<std::uint8_t> rgb_;
  bool fullscreen_ = false;
  int windowedW_ = 0, windowedH_ = 0;
};

}  // namespace vortaki
