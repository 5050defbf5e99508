// The page's sound on the browser's audio thread: the game's sample renderer
// (vortaki-sound.wasm, from host/web/sound_worklet.cpp) fills each block the
// browser asks for, so the sound goes on whatever the page's thread is busy
// with. The page's thread sends the speaker's changes, each with the audio
// frame it starts at; this side reports how far it has rendered.
"use strict";

const kReportEvery = 2;  // blocks of 128 frames: a report every 5.3 ms

class VortakiSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { wasm, capture } = options.processorOptions;
    this.renderer = new WebAssembly.Instance(new WebAssembly.Module(wasm), {}).exports;
    this.renderer._initialize();
    this.blocks = 0;
    this.late = 0;  // changes that came after their frame was rendered
    this.closest = Infinity;  // the fewest frames a change came before its own
    // Tests: the first frames rendered, and the frame they start at.
    this.captured = new Int16Array(capture);
    this.capturedCount = 0;
    this.captureStart = -1;
    // Muted, the renderer goes on and what is handed to Web Audio is silence.
    this.muted = false;
    this.loudest = 0;  // the largest sample handed over since the page last asked
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(data) {
    if (data === "mute" || data === "unmute") {
      this.muted = data === "mute";
      return;
    }
    if (data === "loudest") {
      this.port.postMessage({ loudest: this.loudest });
      this.loudest = 0;
      return;
    }
    if (data === "capture") {
      this.port.postMessage({ start: this.captureStart, late: this.late, closest: this.closest,
                              samples: this.captured.slice(0, this.capturedCount) });
      return;
    }
    const [frame, freqHz] = data;
    const ahead = frame - this.renderer.sound_position();
    if (ahead < 0) ++this.late;
    this.closest = Math.min(this.closest, ahead);
    this.renderer.sound_change(frame, freqHz);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const renderer = this.renderer;
    // Frames the browser rendered before this node began are skipped.
    if (renderer.sound_position() < currentFrame) renderer.sound_skip_to(currentFrame);
    const at = renderer.sound_render(out.length);
    const samples = new Int16Array(renderer.memory.buffer, at, out.length);
    if (this.muted) samples.fill(0);
    for (let i = 0; i < out.length; ++i) {
      out[i] = samples[i] / 32768;
      this.loudest = Math.max(this.loudest, Math.abs(samples[i]));
    }
    if (this.captureStart < 0) this.captureStart = currentFrame;
    const index = currentFrame - this.captureStart;  // frames skipped stay silent
    if (index + out.length <= this.captured.length) {
      this.captured.set(samples, index);
      this.capturedCount = index + out.length;
    }
    if (++this.blocks % kReportEvery === 0) this.port.postMessage(currentFrame + out.length);
    return true;
  }
}

registerProcessor("vortaki-sound", VortakiSound);
