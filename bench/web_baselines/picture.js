// A 640 x 480 picture of 16 colour numbers, its palette's colour 5 pulsing
// with `frame`, converted to RGBA and put on the canvas, as the game's page
// puts each of its pictures.
"use strict";

const pictureContext = document.getElementById("screen").getContext("2d", { alpha: false });
const attributes = new Uint8Array(640 * 480);
for (let y = 0; y < 480; ++y) {
  for (let x = 0; x < 640; ++x) attributes[y * 640 + x] = ((x >> 4) + (y >> 4)) & 15;
}
const image = new ImageData(640, 480);
const rgba = new Uint32Array(image.data.buffer);
const palette = new Uint32Array(16);

function drawPicture(frame) {
  for (let i = 0; i < 16; ++i) palette[i] = 0xff000000 | (i * 0x0f0f0f);
  palette[5] = 0xff000000 | ((frame * 4) & 0xff) * 0x010101;
  for (let i = 0; i < rgba.length; ++i) rgba[i] = palette[attributes[i]];
  pictureContext.putImageData(image, 0, 0);
}
