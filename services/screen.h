// The graphics screen: VGA mode 12h as the game uses it (640 x 480 pixels of
// attributes 0..15 seen through a 16-entry palette of 6-bit levels), the
// 80 x 25 text mode of the farewell page, the drawing primitives, and image
// capture and put. Failures raise GameError code 5 and change nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "seam/frame.h"
#include "seam/host.h"
#include "services/shown_figures.h"

namespace vortaki {

enum class PutAction { Or, And, Preset, Pset, Xor };

// red + 256 x green + 65536 x blue, each level 0..63; -1 leaves an entry as it is.
using ColourValue = std::int32_t;

// Holds at most one captured image. An image of w x h needs
// 4 + h x 4 x ceil(w / 8) bytes: four bit planes behind a 4-byte header.
class ImageStore {
 public:
  ImageStore() = default;
  int capacity() const { return capacity_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool holdsImage() const { return width_ > 0; }
  std::uint8_t at(int i, int j) const { return pixels_[static_cast<std::size_t>(j) * width_ + i]; }
  std::uint32_t id() const { return id_; }
  // The figure this store's image is, an alien of that colour, for the
  // screen's list of what it shows (shown_figures.h); 0: none.
  int figure() const { return figure_; }
  void setFigure(int colour) { figure_ = colour; }

  static int bytesNeeded(int w, int h) { return 4 + h * 4 * ((w + 7) / 8); }

 private:
  friend class Screen;
  int capacity_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::uint32_t id_ = 0;  // unique per created store, for the Xor-undo rule
  int figure_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// The text cursor and colour, kept by the screen and used by the text console.
struct TextCursor {
  int row = 1;     // 1..30 (1..25 in Text80x25)
  int column = 1;  // 1..81; 81 is a pending wrap
  int colour = 15;
};

// A count that the game thread moves and any thread may read.
class ChangeCounter {
 public:
  void bump() { n_.store(n_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  std::uint64_t value() const { return n_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> n_{0};
};

class Screen : public FrameSource {
 public:
  explicit Screen(Host& host);

  void setMode(ScreenMode mode);
  void clearScreen();
  void setPaletteEntry(int attribute, ColourValue value);
  void restorePalette();

  // Coordinates are 32-bit floats rounded halves to even; off-screen pixels are clipped.
  void setPixel(float x, float y, int colour);
  void drawLine(float x1, float y1, float x2, float y2, int colour);
  void drawBox(float x1, float y1, float x2, float y2, int colour);
  void fillBox(float x1, float y1, float x2, float y2, int colour);
  void drawCircle(float cx, float cy, float radius, int colour);
  // border < 0 means "the paint colour".
  void floodFill(float x, float y, int paint, int border = -1);

  ImageStore createImageStore(int capacityBytes);
  void releaseImage(ImageStore& store);
  void captureImage(float x1, float y1, float x2, float y2, ImageStore& store);
  void putImage(float x, float y, const ImageStore& store, PutAction action);

  // Read side, for the text console, the hosts and the tests.
  ScreenMode mode() const { return mode_; }
  std::uint8_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * kScreenWidth + x]; }
  Rgb6 paletteEntry(int attribute) const { return palette_[attribute]; }
  static Rgb6 defaultColour(int attribute);
  TextCursor& cursor() { return cursor_; }
  const TextCursor& cursor() const { return cursor_; }

  // Raw access for the text console, which draws glyph cells and scrolls.
  std::uint8_t* pixelData() { return pixels_.data(); }
  char* textCells() { return text_.data(); }
  Host& host() { return host_; }
  void noteDrawing() { heldFrame_ = false; lastXorStore_ = 0; }
  // The text console changed a pixel or a text cell.
  void notePixelsChanged() { pixelsVersion_.bump(); }
  // The figures the screen shows, for the copies of its frames.
  ShownFigures& figures() { return figures_; }

  bool frameHeld() const override { return heldFrame_; }
  void copyFrame(Frame& out) const override;
  std::uint64_t frameVersion() const override { return pixelsVersion_.value() + paletteVersion_.value(); }

 private:
  Host& host_;
  ScreenMode mode_ = ScreenMode::Text;
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  std::array<Rgb6, 16> palette_{};
  std::array<char, kTextColumns * kTextRows80x25> text_{};
  TextCursor cursor_;
  std::uint32_t nextStoreId_ = 1;
  // The Xor-undo rule: the last put, when it was an Xor put.
  std::uint32_t lastXorStore_ = 0;
  int lastXorX_ = 0, lastXorY_ = 0;
  bool heldFrame_ = false;
  ShownFigures figures_;
  ChangeCounter pixelsVersion_, paletteVersion_;
};

}  // namespace vortaki
