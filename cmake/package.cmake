# cpack -G DEB: vortaki_<version>_<arch>.deb, its Depends found by
# dpkg-shlibdeps from what the programs link to.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortaki)
set(CPACK_PACKAGE_VENDOR "The VORTAKI developers")
set(CPACK_PACKAGE_CONTACT "VORTAKI developers <vortaki@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade puzzle game of coloured aliens")
set(CPACK_PACKAGE_DESCRIPTION
    "A cannon at the bottom of a walled playfield fires coloured aliens up at the
aliens hanging from the ceiling. Three of one colour in an L clear that colour
from the block around the new one, and aliens left without hold fall off the
screen. Six stages of 150 seconds each, on a 640 x 480 screen in 16 colours
with a square-wave tone.
.
The package also holds vortaki-replay, which plays the game headless on an
emulated clock from a key script and writes pictures, sound and state.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.org/vortaki)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
