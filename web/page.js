// The page around the game: the start card, the picture fitted to the page,
// full screen, pause and mute, the help, the player's keys, touch controls
// and the sound. The game itself (vortaki.js, from host/web/) starts on the
// player's first key, click or tap: browsers let a page sound only after a
// gesture, and the first title has its tune.
"use strict";

const vortakiPage = (() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const context = canvas.getContext("2d", { alpha: false });
  // The game's own 640 x 480 (or 640 x 400) picture; the canvas shows it enlarged.
  const source = document.createElement("canvas");
  source.width = 640;
  source.height = 480;
  const sourceContext = source.getContext("2d", { alpha: false });
  // The game's last picture, as canvas pixels.
  let picture = new ImageData(640, 480);
  const card = $("card");
  const go = $("go");
  const bar = $("bar");
  const status = $("status");
  const form = $("controls");
  const help = $("help");
  const fields = ["aim_left", "aim_right", "fire"].map((id) => $(id));
  // The extra keys, as lines like the window's settings file has them, by
  // KeyboardEvent.code name: "aim_left = ArrowLeft, KeyZ" (host/web/web_controls.h).
  // A setting not stored has its default; an empty one binds nothing.
  const controlsItem = "vortaki.controls";
  // The colour marks, a shape on each alien colour: "yes" when on.
  const marksItem = "vortaki.colourMarks";
  const defaultControls = { aim_left: "ArrowLeft", aim_right: "ArrowRight", fire: "" };
  const search = new URLSearchParams(location.search);
  const testing = search.has("test");
  // Touch controls on a touch screen, or when asked for (?touch).
  const touch = search.has("touch") || matchMedia("(pointer: coarse)").matches;
  // ?watch: the page plays the recording it was given (vortakiGames.setWatched).
  const watching = search.has("watch") ? vortakiGames.watched() : null;
  const gamesPanel = $("games");

  let ready = false;
  let started = false;
  let begun = false;  // main() has started
  let ended = false;
  let startCode = null;  // the start key, held: its repeats are no presses either
  let audio = null;
  let soundPort = null;
  let whenSoundSettles = null;  // called once the audio thread reports steadily
  let reports = 0;
  let paused = false;  // the player's pause (or the tab's, once hidden)
  let muted = false;
  let statusTimer = null;
  // This page's game as it is recorded, and its file name.
  let recording = "";
  let recordingName = "";
  let keepTimer = null;
  let fast = false;  // Tab held while a recording is watched

  // Tests: when the audio thread rendered how far, by the page's clock; and
  // the first samples it handed to Web Audio, when asked for.
  const renderLog = [];
  let whenCaptured = null;
  let whenLoudest = null;

  // What the page lays out around the picture: the bar of buttons below it
  // (not in full screen) and, on a touch screen, the controls below it
  // (portrait) or on both sides (landscape). The picture takes the rest, by
  // the window's fit rule (host/picture/fit.h): the largest whole factor when
  // it fills most of the room, else the largest size of its shape, sharp.
  const touchPad = $("touch");
  const barHeight = 44;
  function layout() {
    const width = innerWidth, height = innerHeight;
    const full = !!document.fullscreenElement;
    let room = { x: 0, y: 0, w: width, h: height - (full ? 0 : barHeight) };
    bar.style.cssText = `left: 8px; right: 8px; bottom: 4px; height: ${barHeight - 8}px`;
    touchPad.hidden = !touch;
    if (touch) {
      if (height >= width) {
        // Portrait: the picture on top, the controls beneath it.
        const pictureHeight = Math.min(room.h * 0.55, width * 0.75);
        touchPad.style.cssText = `left: 8px; right: 8px; top: ${pictureHeight + 8}px; bottom: ${room.y + height - room.h + 8}px;` +
          "grid-template: 'l r' 2fr 'f f' 2fr 'd1 d2' 1fr 'd3 d4' 1fr 'd5 k' 1fr / 1fr 1fr";
        room.h = pictureHeight;
      } else {
        // Landscape: aiming on the left, fire and the keys on the right.
        const side = Math.max(120, Math.min(width * 0.22, 220));
        const column = `${side / 2 - 4}px`;
        touchPad.style.cssText = `left: 8px; right: 8px; top: 8px; bottom: ${height - room.h + 8}px;` +
          "grid-template: 'l r . f f' 2fr 'l r . d1 d2' 1fr 'l r . d3 d4' 1fr 'l r . d5 k' 1fr /" +
          ` ${column} ${column} 1fr ${column} ${column}; pointer-events: none`;
        room = { x: side + 16, y: 0, w: width - 2 * (side + 16), h: room.h };
      }
    }
    const ratio = window.devicePixelRatio || 1;
    const fit = fitOf(Math.floor(room.w * ratio), Math.floor(room.h * ratio), source.height);
    // Whole factors are drawn 1:1 and enlarged by the browser's nearest
    // pixels; the sharp size is drawn at the next whole factor up and brought
    // down to its size with the browser's linear filtering.
    const drawn = fit.scale > 0 ? 1 : Math.ceil(fit.w / source.width);
    if (canvas.width !== source.width * drawn || canvas.height !== source.height * drawn) {
      canvas.width = source.width * drawn;
      canvas.height = source.height * drawn;
    }
    canvas.classList.toggle("sharp", fit.scale === 0);
    canvas.style.left = (room.x + fit.x / ratio) + "px";
    canvas.style.top = (room.y + fit.y / ratio) + "px";
    canvas.style.width = (fit.w / ratio) + "px";
    canvas.style.height = (fit.h / ratio) + "px";
    status.style.left = (room.x + Math.max(0, fit.x / ratio)) + "px";
    status.style.top = (room.y + Math.max(0, fit.y / ratio)) + "px";
    show();
  }

  // The fit rule is the window's, from the game's module (the start card
  // covers the page until it is there).
  function fitOf(w, h, height) {
    if (!ready) return { x: 0, y: 0, w: 640, h: height, scale: 1 };
    Module._web_fit(w, h, height);
    const at = Module._web_fit_result() >> 2;
    const [x, y, width, tall, scale] = Module.HEAP32.subarray(at, at + 5);
    return { x, y, w: width, h: tall, scale };
  }

  // A whole factor puts the picture straight on the canvas; the sharp size
  // goes through the game's own size first.
  function show() {
    if (canvas.width === picture.width && canvas.height === picture.height) {
      context.putImageData(picture, 0, 0);
      return;
    }
    sourceContext.putImageData(picture, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  // After the program's end: a new game, the recording watched left behind.
  function startAfresh() {
    const next = new URLSearchParams(location.search);
    next.delete("watch");
    location.search = next.toString();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // What the page says over the picture, in the window's words: "paused"
  // for as long as the pause lasts, others for two seconds.
  function say(text, held) {
    clearTimeout(statusTimer);
    status.textContent = text;
    status.hidden = !text;
    if (text && !held) statusTimer = setTimeout(() => say(paused ? "paused" : "", true), 2000);
  }

  // The pause stops the emulated machine: the page's clock, the sound and the
  // pictures stand still, keys are dropped. A panel open pauses too.
  function panelOpen() { return !form.hidden || !help.hidden || !gamesPanel.hidden; }
  function stopped() { return paused || panelOpen(); }
  function applyPause() {
    if (begun && !ended) Module._web_pause(stopped() ? 1 : 0);
    applyAudio();
    $("pause").textContent = paused ? "go on" : "pause";
  }
  function setPaused(on, why) {
    if (!started || ended) return;
    paused = on;
    applyPause();
    say(paused ? why || "paused" : "", paused);
  }

  function setFast(on) {
    fast = on;
    if (begun && !ended) Module._web_fast(fast ? 1 : 0);
  }

  function setMuted(on) {
    muted = on;
    if (soundPort) soundPort.postMessage(muted ? "mute" : "unmute");
    $("mute").textContent = muted ? "sound on" : "sound off";
    say(muted ? "sound off" : "sound on");
  }

  let marks = false;
  try {
    marks = localStorage.getItem(marksItem) === "yes";
  } catch (error) {
    // No storage: off, as for everyone the first time.
  }
  function showMarks() {
    $("marks").textContent = marks ? "marks off" : "marks on";
    $("marks").setAttribute("aria-pressed", String(marks));
  }
  function setMarks(on) {
    marks = on;
    try {
      localStorage.setItem(marksItem, marks ? "yes" : "no");
    } catch (error) {
      // Not kept: for this visit only.
    }
    showMarks();
    // The picture standing still is drawn again with them or without.
    if (started) Module._web_colour_marks_changed();
  }
  showMarks();

  // The audio output runs only while there is sound: a second after the last
  // change, silence, with nothing queued in the speaker, the context is
  // suspended (an idle audio thread still wakes 375 times a second), and the
  // next change wakes it. Its clock stands still meanwhile while the page's
  // goes on, so the game holds its changes until the first report after
  // the wake and places them anew (host/web/web_audio.h). A pause suspends
  // it too, with the page's clock.
  const kIdleFrames = 48000;
  let idle = false;  // suspended (or being suspended) for want of sound
  let asleep = false;  // the game holds its changes for the first report of the woken output
  let sleptAt = null;  // the context's last frame before it stopped
  let lastChange = { frame: 0, freqHz: 0 };
  // The context's suspend and resume complete one after the other, each
  // for the state wanted when its turn comes.
  let audioTurn = Promise.resolve();
  function applyAudio() {
    audioTurn = audioTurn.then(async () => {
      if (!audio) return;
      if (stopped() || idle) await audio.suspend();
      else await audio.resume();
      // Reports of frames up to here were rendered before the stop.
      if (asleep && sleptAt === null) sleptAt = Math.round(audio.currentTime * audio.sampleRate);
    }).catch(() => {});
  }
  function sleepSound() {
    idle = asleep = true;
    sleptAt = null;
    Module._web_audio_sleep();
    applyAudio();
  }
  function wakeSound() {
    idle = false;
    applyAudio();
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
          if ("loudest" in event.data) whenLoudest(event.data.loudest);
          else if (whenCaptured) whenCaptured(event.data);
          return;
        }
        if (++reports === 4 && whenSoundSettles) whenSoundSettles();
        // The context's own position is fresher than the report's.
        const rendered = Math.max(event.data, Math.round(audio.currentTime * audio.sampleRate));
        if (asleep) {
          if (sleptAt === null || rendered <= sleptAt) return;
          asleep = false;
        }
        Module._web_audio_follow(rendered);
        if (testing && renderLog.length < 4000) {
          // With the output's own timestamp: its clock stands still while it sleeps.
          const out = audio.getOutputTimestamp();
          renderLog.push([performance.now(), rendered, out.contextTime * audio.sampleRate, out.performanceTime]);
        }
        if (!idle && begun && lastChange.freqHz === 0 && rendered >= lastChange.frame + kIdleFrames &&
            Module._web_sound_idle()) sleepSound();
      };
      node.connect(audio.destination);
      soundPort = node.port;
      if (muted) soundPort.postMessage("mute");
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
    const clock = search.get("clock");
    // The program starts once the sound runs steadily (the audio thread's
    // first reports come in a burst) or after a second without it: that
    // first work of the browser's must not count as a stall of the game.
    const begin = () => {
      if (begun) return;
      begun = true;
      // The quiet that lets the output sleep counts from here.
      if (audio) lastChange = { frame: Math.round(audio.currentTime * audio.sampleRate), freqHz: 0 };
      if (!watching) recordingName = vortakiGames.nameOf(new Date());
      Module.callMain(watching ? ["--watch"] : clock ? [clock] : []);
      applyPause();
      setFast(fast);
      listenForPads();
    };
    whenSoundSettles = begin;
    setTimeout(begin, 1000);
  }

  function storedControls() {
    try {
      return localStorage.getItem(controlsItem) || "";
    } catch (error) {
      return "";  // no storage (a private window, say): the defaults
    }
  }

  // The keys that aim and fire now: each setting as stored, or its default.
  function currentControls() {
    const now = { ...defaultControls };
    for (const line of storedControls().split("\n")) {
      const found = /^\s*(aim_left|aim_right|fire)\s*=(.*)$/.exec(line);
      if (found) now[found[1]] = found[2].trim();
    }
    return now;
  }
  function controlsText(controls) {
    return Object.keys(defaultControls).map((name) => name + " =" + (controls[name] && " " + controls[name]) + "\n").join("");
  }

  function openPanel(panel) {
    for (const other of [form, help, gamesPanel]) other.hidden = other !== panel;
    applyPause();
  }
  function closePanels() {
    form.hidden = help.hidden = gamesPanel.hidden = true;
    if (document.activeElement) document.activeElement.blur();
    applyPause();
  }

  function openControls() {
    const controls = currentControls();
    for (const field of fields) field.value = controls[field.id];
    $("gamepad").checked = padsOn();
    openPanel(form);
    fields[0].focus();
  }

  function saveControls() {
    const controls = {};
    for (const field of fields) controls[field.id] = field.value;
    try {
      localStorage.setItem(controlsItem, controlsText(controls));
      localStorage.setItem(padsItem, $("gamepad").checked ? "yes" : "no");
    } catch (error) {
      // Not kept: the keys stay as they were.
    }
    if (begun && !ended) Module._web_controls_changed();
    listenForPads();
  }

  function openHelp() {
    const controls = currentControls();
    const names = (extra, always) => [always].concat(extra ? extra.split(", ") : []).join(", ");
    $("help-aim").textContent = names(controls.aim_left, "Numpad4") + " / " + names(controls.aim_right, "Numpad6");
    $("help-fire").textContent = names(controls.fire, "Space");
    openPanel(help);
  }

  // The game played here, kept as it goes (at most once a second) and when
  // the page goes away: with its stop line while the program runs, so that
  // the replay stops where the page stood.
  function thisGame() {
    if (!begun || watching || !recording) return null;
    return recording + (ended ? "" : Module.UTF8ToString(Module._web_stop_line()));
  }
  function keepGame() {
    clearTimeout(keepTimer);
    keepTimer = null;
    const text = thisGame();
    if (text) vortakiGames.keep(recordingName, text);
  }
  function keepSoon() {
    if (keepTimer === null) keepTimer = setTimeout(keepGame, 1000);
  }

  function openGames() {
    const games = vortakiGames.list();
    $("games-kept").textContent = (games.length ? "Kept in this browser: " + games.map((game) => game.name).join(", ")
                                                : "No games kept yet.") + " (the last five, 1 MiB at most)";
    $("download").disabled = !thisGame() && !games.length;
    $("games-error").textContent = "";
    openPanel(gamesPanel);
  }

  // The last game: this page's own, else the newest kept.
  function downloadLast() {
    const text = thisGame();
    if (text) {
      keepGame();
      vortakiGames.download(recordingName, text);
    } else {
      const [last] = vortakiGames.list();
      if (last) vortakiGames.download(last.name, last.text);
    }
  }

  // A recording to watch, from the file picker or dropped on the page: the
  // page starts afresh with it, once it reads as a key script. When it does
  // not, the replay tool's message says why.
  const largestWatched = 1 << 24;  // far beyond any game's recording
  let checking = null;  // the file being read, for the game's module
  function watchFile(file) {
    if (!ready || !file) return;
    if (file.size > largestWatched) {
      if (gamesPanel.hidden) openGames();
      $("games-error").textContent = file.name + ": larger than 16 MiB: no recording";
      return;
    }
    file.text().then((text) => {
      checking = [text, file.name];
      const message = Module.UTF8ToString(Module._web_check_keys());
      checking = null;
      if (message) {
        if (gamesPanel.hidden) openGames();
        $("games-error").textContent = message;
        return;
      }
      keepGame();
      if (!vortakiGames.setWatched(file.name, text)) {
        $("games-error").textContent = file.name + ": too large to watch here";
        return;
      }
      const next = new URLSearchParams(location.search);
      next.set("watch", "");
      location.search = next.toString();
    });
  }

  // While the form is open the keys are its own, and never the game's: in a
  // field a key adds its name, Backspace clears it; Tab, Enter and space
  // work the form as usual; Escape leaves it unsaved.
  function controlsKeyDown(event) {
    const field = fields.includes(document.activeElement) ? document.activeElement : null;
    if (event.code === "Escape") {
      closePanels();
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
  // one has shown itself. Listening for them starts the browser's own
  // polling of the devices (a thread that wakes some 250 times a second),
  // so the page listens only once the game runs, and not at all when the
  // player has switched pads off. The inputs pressed go to the game as the window's
  // table has them (host/web/web_controls.h); the one pressed last repeats as
  // a held PC key does, after 500 ms, then 10.9 times a second.
  const padButtons = [0, 1, 2, 3, 4, 8, 9, 14, 15];  // A, B, X, Y, left shoulder, Back, Start, d-pad left, right
  const stickLeft = -1, stickRight = -2;             // the left stick pushed halfway
  let padsPolled = false;
  let padHeld = new Set();
  let stick = 0;
  let repeating = null, repeatAt = 0;

  function playing() { return started && !ended && !stopped(); }

  const padsItem = "vortaki.gamepad";
  function padsOn() {
    try {
      return localStorage.getItem(padsItem) !== "no";
    } catch (error) {
      return true;
    }
  }
  function padConnected() {
    if (padsPolled) return;
    padsPolled = true;
    requestAnimationFrame(pollPads);
  }
  function listenForPads() {
    removeEventListener("gamepadconnected", padConnected);
    padsPolled = false;
    padHeld = new Set();
    repeating = null;
    if (begun && padsOn()) addEventListener("gamepadconnected", padConnected);
  }

  function pollPads(now) {
    if (!padsPolled) return;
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
    if (playing()) {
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

  // The touch controls: each finger presses its own control, so one can aim
  // while another fires. An aiming control held repeats as a held key does.
  const touchHeld = new Map();  // pointer id -> { button, timer }
  const touchLog = [];  // tests: the inputs pressed, in order
  function touchDown(event) {
    const button = event.target.closest("#touch button");
    if (!button) return;
    event.preventDefault();
    if (!started) return start(event);
    if (ended) return startAfresh();
    button.setPointerCapture(event.pointerId);
    button.classList.add("held");
    const input = Number(button.dataset.input);
    const press = () => {
      if (!playing()) return;
      Module._web_pad_press(input);
      if (testing) touchLog.push(input);
    };
    press();
    const held = { button, timer: null };
    if (input === 14 || input === 15) {
      const again = () => { press(); held.timer = setTimeout(again, 1000 / 10.9); };
      held.timer = setTimeout(again, 500);
    }
    touchHeld.set(event.pointerId, held);
  }
  function touchUp(event) {
    const held = touchHeld.get(event.pointerId);
    if (!held) return;
    clearTimeout(held.timer);
    held.button.classList.remove("held");
    touchHeld.delete(event.pointerId);
  }
  touchPad.addEventListener("pointerdown", touchDown);
  for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) touchPad.addEventListener(type, touchUp);
  for (const button of touchPad.querySelectorAll("button")) {
    button.style.gridArea = { 14: "l", 15: "r", 0: "f", 9: "d1", 2: "d2", 3: "d3", 4: "d4", 1: "d5", 8: "k" }[button.dataset.input];
    button.style.pointerEvents = "auto";
  }
  touchPad.addEventListener("contextmenu", (event) => event.preventDefault());

  function noteNumLock(event) {
    if (event.getModifierState) page.numLock = event.getModifierState("NumLock");
  }

  // The page's own keys, which never reach the game.
  function pageKey(event) {
    const alt = event.altKey && !event.ctrlKey && !event.metaKey;
    if (event.code === "Pause" || (alt && event.code === "KeyP")) setPaused(!paused);
    else if (alt && event.code === "KeyM") setMuted(!muted);
    else return false;
    event.preventDefault();
    event.stopImmediatePropagation();
    return true;
  }

  addEventListener("keydown", (event) => {
    noteNumLock(event);
    if (panelOpen()) {
      event.stopImmediatePropagation();
      if (!form.hidden) controlsKeyDown(event);
      else if (event.code === "Escape") closePanels();
    } else if (ended) {
      startAfresh();
    } else if (!started) {
      start(event);
    } else if (pageKey(event)) {
      // done
    } else if (watching && event.code === "Tab") {
      // Held, the recording runs fast.
      event.preventDefault();
      event.stopImmediatePropagation();
      setFast(true);
    } else if (event.code === startCode && event.repeat) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  }, true);
  addEventListener("keyup", (event) => {
    noteNumLock(event);
    if (watching && event.code === "Tab") setFast(false);
    if (event.code === startCode) startCode = null;
  }, true);
  addEventListener("pointerdown", (event) => {
    if (bar.contains(event.target) || touchPad.contains(event.target) || panelOpen()) return;
    if (ended) startAfresh();
    else if (!started) start(event);
  });
  // The bar's buttons act on click and give the focus back, so keys go on to the game.
  const buttons = {
    full: toggleFullscreen,
    pause: () => setPaused(!paused),
    mute: () => setMuted(!muted),
    marks: () => setMarks(!marks),
    keys: () => (form.hidden ? openControls() : closePanels()),
    "help-button": () => (help.hidden ? openHelp() : closePanels()),
    "help-close": closePanels,
    cancel: closePanels,
    defaults: () => {
      for (const field of fields) field.value = defaultControls[field.id];
      $("gamepad").checked = true;
    },
    "games-button": () => (gamesPanel.hidden ? openGames() : closePanels()),
    "games-close": closePanels,
    download: downloadLast,
    watch: () => $("watch-file").click(),
  };
  for (const [id, action] of Object.entries(buttons)) {
    $(id).addEventListener("click", (event) => {
      event.preventDefault();
      action();
      if (id !== "defaults") $(id).blur();
    });
  }
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    saveControls();
    closePanels();
  });
  $("watch-file").addEventListener("change", (event) => watchFile(event.target.files[0]));
  addEventListener("dragover", (event) => {
    event.preventDefault();
    $("drop").hidden = false;
  });
  addEventListener("dragleave", () => { $("drop").hidden = true; });
  addEventListener("drop", (event) => {
    event.preventDefault();
    $("drop").hidden = true;
    watchFile(event.dataTransfer.files[0]);
  });
  // A hidden tab pauses the game; coming back, the page says why it stands.
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) keepGame();
    if (document.hidden && playing()) setPaused(true, "paused: the tab was hidden");
  });
  addEventListener("pagehide", keepGame);
  addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  // Kept for starting without the network (127.0.0.1 and https only). Each
  // load looks for a new build, which then serves the next load.
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("service-worker.js").then((registration) => registration.update()).catch(() => {});
  }
  for (const line of card.querySelectorAll(".keyboard")) line.hidden = touch;
  card.querySelector(".touch").hidden = !touch;
  layout();

  function base64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  const page = {
    numLock: false,
    ready() {
      ready = true;
      go.textContent = watching ? (touch ? "tap" : "press a key or click") + " to watch " + watching.name
                                : touch ? "tap to start" : "press a key or click to start";
      layout();
    },
    draw(pixels, width, height) {
      if (source.width !== width || source.height !== height) {
        source.width = width;
        source.height = height;
        picture = new ImageData(width, height);
        picture.data.set(pixels);
        layout();
        return;
      }
      picture.data.set(pixels);
      show();
    },
    toggleFullscreen,
    controls: () => controlsText(currentControls()),
    colourMarks: () => marks,
    soundChange(frame, freqHz) {
      lastChange = { frame, freqHz };
      if (soundPort) soundPort.postMessage([frame, freqHz]);
    },
    soundWake: wakeSound,
    ended() {
      ended = true;
      keepGame();
      if (watching) say("the recording has ended: a key or " + (touch ? "tap" : "click") + " starts a game", true);
    },
    record(text) {
      recording += text;
      keepSoon();
    },
    keyFile: () => checking || [watching.text, watching.name],
  };
  if (testing) {
    // What the tests in tests/web read, through the DevTools protocol.
    page.test = {
      state: () => ({ ready, started, ended, paused, muted, card: card.hidden ? "" : card.innerText,
                      status: status.hidden ? "" : status.textContent,
                      now: begun ? Module._web_test_now() : 0,
                      stalls: begun ? Module._web_test_stalls() : 0,
                      placements: begun ? Module._web_test_sound_placements() : 0,
                      sound: audio ? { rate: audio.sampleRate, state: audio.state, idle,
                                       baseLatency: audio.baseLatency || 0, outputLatency: audio.outputLatency || 0,
                                       underruns: audio.playbackStats ? audio.playbackStats.underrunEvents : "no count of" } : null }),
      // The picture as the game gave it, its attributes and the emulated moment it was taken.
      picture() {
        const at = Module._web_test_presented_at();
        const attributes = Module.HEAPU8.subarray(Module._web_test_presented_pixels(),
                                                   Module._web_test_presented_pixels() + 640 * 480);
        const rgba = picture.data;
        return { at, mode: Module._web_test_presented_mode(), width: source.width, height: source.height,
                 attributes: base64(attributes), rgba: base64(new Uint8Array(rgba.buffer)) };
      },
      // The canvas as the page shows it: its size on the page, its own pixels.
      shown() {
        const rect = canvas.getBoundingClientRect();
        return { css: [rect.left, rect.top, rect.width, rect.height], ratio: window.devicePixelRatio || 1,
                 width: canvas.width, height: canvas.height, sharp: canvas.classList.contains("sharp"),
                 rendering: getComputedStyle(canvas).imageRendering,
                 rgba: base64(new Uint8Array(context.getImageData(0, 0, canvas.width, canvas.height).data.buffer)),
                 picture: base64(new Uint8Array(picture.data.buffer)) };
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
      touchPresses: () => touchLog,
      // The program's state as the replay tool's --state writes it.
      stateJson: () => JSON.parse(Module.UTF8ToString(Module._web_state_json())),
      // The largest sample handed to Web Audio since the last time asked.
      loudest: () => new Promise((resolve) => {
        whenLoudest = resolve;
        soundPort.postMessage("loudest");
      }),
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
