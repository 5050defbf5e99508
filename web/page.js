// The page around the game: the start card, the canvas at the largest whole
// scale, full screen, the player's extra keys, and the sound. The game itself (vortaki.js, from
// host/web/) starts on the player's first key or click: browsers let a page
// sound only after a gesture, and the first title has its tune.
"use strict";

const vortakiPage = (() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const card = document.getElementById("card");
  const fullButton = document.getElementById("full");
  const keysButton = document.getElementById("keys");
  const form = document.getElementById("controls");
  const fields = ["aim_left", "aim_right", "fire"].map((id) => document.getElementById(id));
  // The extra keys, as lines like the window's settings file has them, by
  // KeyboardEvent.code name: "aim_left = ArrowLeft, KeyZ" (host/web/web_controls.h).
  const controlsItem = "vortaki.controls";
  const testing = new URLSearchParams(location.search).has("test");

  let ready = false;
  let started = false;
  let ended = false;
  let startCode = null;  // the start key, held: its repeats are no presses either
  let audio = null;
  let soundPort = null;
  let whenSoundSettles = null;  // called once the audio thread reports steadily
  let reports = 0;

  // Tests: when the audio thread rendered how far, by the page's clock; and
  // the first samples it handed to Web Audio, when asked for.
  const renderLog = [];
  let whenCaptured = null;

  // The canvas shows 640 x 480 (640 x 400 for the text page) at the largest
  // whole number of device pixels per pixel that fits.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(innerWidth * ratio / canvas.width,
                                                  innerHeight * ratio / canvas.height)));
    canvas.style.width = (canvas.width * scale / ratio) + "px";
    canvas.style.height = (canvas.height * scale / ratio) + "px";
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // The sound: the game's renderer on the browser's audio thread (sound.js
  // with vortaki-sound.wasm); the game's thread sends it the speaker's
  // changes. The context is made within the gesture, which lets it sound.
  async function startSound() {
    try {
      // The latency asked for is one block of 128 frames: the browser gives
      // the smallest buffer its output allows.
      audio = new AudioContext({ sampleRate: 48000, latencyHint: 128 / 48000 });
      audio.resume();
      const [wasm] = await Promise.all([fetch("vortaki-sound.wasm").then((reply) => reply.arrayBuffer()),
                                        audio.audioWorklet.addModule("sound.js")]);
      const node = new AudioWorkletNode(audio, "vortaki-sound", {
        numberOfInputs: 0, outputChannelCount: [1],
        processorOptions: { wasm, capture: testing ? 48000 * 6 : 0 },
      });
      node.port.onmessage = (event) => {
        if (typeof event.data !== "number") {
          if (whenCaptured) whenCaptured(event.data);
          return;
        }
        if (++reports === 4 && whenSoundSettles) whenSoundSettles();
        // The context's own position is fresher than the report's.
        const rendered = Math.max(event.data, Math.round(audio.currentTime * audio.sampleRate));
        Module._web_audio_follow(rendered);
        if (testing && renderLog.length < 4000) renderLog.push([performance.now(), rendered]);
      };
      node.connect(audio.destination);
      soundPort = node.port;
      Module._web_audio_open();
    } catch (error) {
      // No sound: the game plays on silently with the same timing.
      audio = null;
    }
  }

  function start(event) {
    if (!ready || started) return;
    // The gesture only starts the program: the game never sees it.
    event.preventDefault();
    event.stopImmediatePropagation();
    started = true;
    startCode = event.code || null;
    card.hidden = true;
    // The sound first: opening it can take the page a while, and the
    // program's clock starts with main().
    startSound();
    // The test-only start clock, as the replay tool's --clock.
    const clock = new URLSearchParams(location.search).get("clock");
    // The program starts once the sound runs steadily (the audio thread's
    // first reports come in a burst) or after a second without it: that
    // first work of the browser's must not count as a stall of the game.
    let begun = false;
    const begin = () => {
      if (begun) return;
      begun = true;
      Module.callMain(clock ? [clock] : []);
    };
    whenSoundSettles = begin;
    setTimeout(begin, 1000);
  }

  function storedControls() {
    try {
      return localStorage.getItem(controlsItem) || "";
    } catch (error) {
      return "";  // no storage (a private window, say): no extra keys
    }
  }

  function openControls() {
    for (const field of fields) field.value = "";
    for (const line of storedControls().split("\n")) {
      const found = /^\s*(aim_left|aim_right|fire)\s*=(.*)$/.exec(line);
      if (found) document.getElementById(found[1]).value = found[2].trim();
    }
    form.hidden = false;
    fields[0].focus();
  }

  function closeControls(save) {
    if (save) {
      try {
        localStorage.setItem(controlsItem, fields.map((field) => field.id + " =" + (field.value && " " + field.value) + "\n").join(""));
      } catch (error) {
        // Not kept: the keys stay as they were.
      }
      if (started && !ended) Module._web_controls_changed();
    }
    form.hidden = true;
    document.activeElement.blur();
  }

  // While the form is open the keys are its own, and never the game's: in a
  // field a key adds its name, Backspace clears it; Tab, Enter and space
  // work the form as usual; Escape leaves it unsaved.
  function controlsKeyDown(event) {
    event.stopImmediatePropagation();
    const field = fields.includes(document.activeElement) ? document.activeElement : null;
    if (event.code === "Escape") {
      closeControls(false);
    } else if (field && event.code === "Backspace") {
      field.value = "";
    } else if (field && event.code !== "Tab") {
      const names = field.value ? field.value.split(", ") : [];
      if (event.code && !names.includes(event.code)) field.value = names.concat(event.code).join(", ");
    } else {
      return;
    }
    event.preventDefault();
  }

  // Gamepads of the Gamepad API's standard layout, polled at each frame once
  // one has shown itself. The inputs pressed go to the game as the window's
  // table has them (host/web/web_controls.h); the one pressed last repeats as
  // a held PC key does, after 500 ms, then 10.9 times a second.
  const padButtons = [0, 1, 2, 3, 4, 8, 9, 14, 15];  // A, B, X, Y, left shoulder, Back, Start, d-pad left, right
  const stickLeft = -1, stickRight = -2;             // the left stick pushed halfway
  let padsPolled = false;
  let padHeld = new Set();
  let stick = 0;
  let repeating = null, repeatAt = 0;

  function pollPads(now) {
    const held = new Set();
    let x = 0;
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected || pad.mapping !== "standard") continue;
      for (const button of padButtons) if (pad.buttons[button] && pad.buttons[button].pressed) held.add(button);
      if (Math.abs(pad.axes[0] || 0) > Math.abs(x)) x = pad.axes[0];
    }
    // Pushed past half to lean, back within a third to let go.
    if (x <= -0.5) stick = -1;
    else if (x >= 0.5) stick = 1;
    else if (Math.abs(x) < 1 / 3) stick = 0;
    if (stick) held.add(stick < 0 ? stickLeft : stickRight);
    if (form.hidden && started && !ended) {
      for (const input of held) {
        if (padHeld.has(input)) continue;
        Module._web_pad_press(input);
        repeating = input;
        repeatAt = now + 500;
      }
      if (repeating !== null && !held.has(repeating)) repeating = null;
      for (; repeating !== null && now >= repeatAt; repeatAt += 1000 / 10.9) Module._web_pad_press(repeating);
    }
    padHeld = held;
    requestAnimationFrame(pollPads);
  }

  function noteNumLock(event) {
    if (event.getModifierState) page.numLock = event.getModifierState("NumLock");
  }

  addEventListener("keydown", (event) => {
    noteNumLock(event);
    if (!form.hidden) {
      controlsKeyDown(event);
    } else if (ended) {
      location.reload();
    } else if (!started) {
      start(event);
    } else if (event.code === startCode && event.repeat) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  }, true);
  addEventListener("keyup", (event) => {
    noteNumLock(event);
    if (event.code === startCode) startCode = null;
  }, true);
  addEventListener("pointerdown", (event) => {
    if (event.target === fullButton || event.target === keysButton || form.contains(event.target)) return;
    if (ended) location.reload();
    else if (!started) start(event);
  });
  fullButton.addEventListener("click", () => {
    toggleFullscreen();
    fullButton.blur();
  });
  keysButton.addEventListener("click", () => {
    if (form.hidden) openControls();
    else closeControls(false);
  });
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    closeControls(true);
  });
  document.getElementById("cancel").addEventListener("click", () => closeControls(false));
  addEventListener("gamepadconnected", () => {
    if (padsPolled) return;
    padsPolled = true;
    requestAnimationFrame(pollPads);
  });
  addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  fit();

  function base64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  const page = {
    numLock: false,
    ready() {
      ready = true;
      card.textContent = "press a key or click to start";
    },
    draw(pixels, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        fit();
      }
      context.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height), 0, 0);
    },
    toggleFullscreen,
    controls: storedControls,
    soundChange(frame, freqHz) { if (soundPort) soundPort.postMessage([frame, freqHz]); },
    ended() { ended = true; },
  };
  if (testing) {
    // What the tests in tests/web read, through the DevTools protocol.
    page.test = {
      state: () => ({ ready, started, ended, card: card.hidden ? "" : card.textContent,
                      now: started ? Module._web_test_now() : 0,
                      stalls: started ? Module._web_test_stalls() : 0,
                      placements: started ? Module._web_test_sound_placements() : 0,
                      sound: audio ? { rate: audio.sampleRate, state: audio.state,
                                       baseLatency: audio.baseLatency || 0, outputLatency: audio.outputLatency || 0,
                                       underruns: audio.playbackStats ? audio.playbackStats.underrunEvents : "no count of" } : null }),
      // The picture on the canvas, its attributes and the emulated moment it was taken.
      picture() {
        const at = Module._web_test_presented_at();
        const attributes = Module.HEAPU8.subarray(Module._web_test_presented_pixels(),
                                                   Module._web_test_presented_pixels() + 640 * 480);
        const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
        return { at, mode: Module._web_test_presented_mode(), width: canvas.width, height: canvas.height,
                 attributes: base64(attributes), rgba: base64(new Uint8Array(rgba.buffer)) };
      },
      stalls() {
        const stalls = [];
        for (let i = 0; i < Module._web_test_stalls(); ++i) {
          stalls.push([Module._web_test_stall_at(i), Module._web_test_stall_length(i)]);
        }
        return stalls;
      },
      keyTimes() {
        const times = [];
        for (let i = 0; i < Module._web_test_key_count(); ++i) times.push(Module._web_test_key_time(i));
        return times;
      },
      // The samples the audio thread rendered first, from audio frame `start`
      // on; and what tells when each frame was rendered and heard.
      sound: () => new Promise((resolve) => {
        whenCaptured = (data) => {
          const out = audio.getOutputTimestamp();
          resolve({ start: data.start, late: data.late, closest: data.closest, samples: base64(new Uint8Array(data.samples.buffer)),
                    origin: Module._web_test_origin(), renderLog, offset: Module._web_test_sound_offset(),
                    heard: [out.contextTime * audio.sampleRate, out.performanceTime],
                    underruns: audio.playbackStats ? audio.playbackStats.underrunEvents : "no count of" });
        };
        soundPort.postMessage("capture");
      }),
    };
  }
  return page;
})();

var Module = {
  noInitialRun: true,
  onRuntimeInitialized: () => vortakiPage.ready(),
};
