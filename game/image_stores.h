// The sizes of the game's image stores, in bytes: four to an element.
#pragma once

namespace vortaki {

// 1601 elements: room to spare for a 41 x 41 alien face.
inline constexpr int kAlienStoreBytes = 6404;
// 10501 elements each: the word-mark, and the menu's panel while its face is thinned.
inline constexpr int kLogoStoreBytes = 42004;
inline constexpr int kMenuStoreBytes = 42004;
// 401 elements: a 20 x 20 background tile.
inline constexpr int kTileStoreBytes = 1604;

}  // namespace vortaki
