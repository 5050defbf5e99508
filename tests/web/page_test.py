"""The game on its web page in headless Chromium, one page session from the
start card to a landed shot and a flight with the colour marks on: what the
page shows and sounds must be what the replay tool's headless game shows and
sounds at the same emulated moments, the marks aside.

    page_test.py BUILD_WEB_DIR REPLAY_TOOL
"""

import base64
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

CLOCK = "12:00:00.00"
# The sound held by no pause: running, or asleep while nothing sounds.
SOUND_GOES_ON = "(s => s.state === 'running' || s.idle)(vortakiPage.test.state().sound)"
SETTLED_MENU = 12.0   # emulated seconds: the title has slid in and its credits are done
PULSING = 5           # the menu's pulsing attribute
ARGS = {}
# A game recorded in the window (vortaki --record): played from the menu to
# the game-over prompt, then quit.
# The cost table's version, as a recording's header names it.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../seam/pacing_costs.h")) as _costs:
    COSTS = int(re.search(r"kCostTableVersion = (\d+);", _costs.read()).group(1))
WINDOW_RECORDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window-game.keys")


def read_png_rgb(path):
    """The pixels of an 8-bit RGB PNG as the replay tool writes it."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            assert (depth, colour, interlace) == (8, 2, 0), "not 8-bit RGB"
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = previous[x]
            c = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        out += line
        previous = line
    return width, height, bytes(out)


def after_rest(samples, rest=24000):
    """Where the sound starts again after its first half second of silence."""
    silent = 0
    for i, v in enumerate(samples):
        if v == 0:
            silent += 1
        elif silent >= rest and i > rest:
            return i
        else:
            silent = 0
    return None


def notes(samples, start, count):
    """The first `count` runs of sound from `start` on, as [begin, end) pairs."""
    found, i = [], start
    while len(found) < count and i < len(samples):
        while i < len(samples) and samples[i] == 0:
            i += 1
        begin = i
        while i < len(samples) and samples[i] != 0:
            i += 1
        if i >= len(samples):
            break  # cut off by the end of the capture
        found.append((begin, i))
    return found


def latency(sound, frame, emulated_ms):
    """How long after its emulated time the audio frame `frame` was rendered
    (handed to Web Audio: between the last report before it and the first
    after) and heard (by the browser's output timestamp)."""
    at = sound["origin"] + emulated_ms
    log = sound["renderLog"]
    after = next((i for i, entry in enumerate(log) if entry[1] > frame), None)
    if after is None or after == 0:
        return "frame %d outside the page's log of rendering" % frame
    # The output's timestamp taken with that report: the output sleeps
    # between sounds, and its clock with it.
    _, _, heard_frame, heard_time = log[after]
    heard = heard_time + (frame - heard_frame) * 1000 / 48000 - at
    return "rendered %.1f - %.1f ms after its emulated time, heard %.1f ms after it; %d changes came late, " \
        "the closest %.1f ms before its frame; %s underruns" % (
            log[after - 1][0] - at, log[after][0] - at, heard, sound["late"], sound["closest"] / 48, sound["underruns"])


# The default palette's colours as the canvas shows them (6-bit levels to 8 bits).
PALETTE = [tuple(round(level * 255 / 63) for level in rgb) for rgb in (
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
    (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63))]
PALETTE_RGBA = [bytes(rgb) + b"\xff" for rgb in PALETTE]
# The colour marks' shapes, white in a black edge, centred on an alien's
# middle, 13 x 13 in all: green a bar, cyan a ring, red a cross, magenta a square.
MARK = 13
SHAPES = {
    2: ["           ", "           ", "           ", "           ", "###########", "###########", "###########",
        "           ", "           ", "           ", "           "],
    3: ["   #####   ", "  ##   ##  ", " ##     ## ", "##       ##", "#         #", "#         #", "#         #",
        "##       ##", " ##     ## ", "  ##   ##  ", "   #####   "],
    4: ["##       ##", "###     ###", " ###   ### ", "  ### ###  ", "   #####   ", "    ###    ", "   #####   ",
        "  ### ###  ", " ###   ### ", "###     ###", "##       ##"],
    5: ["           ", "           ", "  #######  ", "  #######  ", "  #######  ", "  #######  ", "  #######  ",
        "  #######  ", "  #######  ", "           ", "           "],
}


def mark_of(colour):
    """{(x, y): rgb} of the mark's inked pixels in its 13 x 13 square."""
    def white(x, y):
        return 1 <= x <= 11 and 1 <= y <= 11 and SHAPES[colour][y - 1][x - 1] == "#"
    mark = {}
    for y in range(MARK):
        for x in range(MARK):
            if white(x, y):
                mark[(x, y)] = (255, 255, 255)
            elif any(white(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                mark[(x, y)] = (0, 0, 0)
    return mark


def faces(attributes):
    """The middles and colours of the intact alien faces: two pupils, white
    with black left, right, above and below, 20 pixels apart."""
    def pupil(x, y):
        return attributes[y * 640 + x] == 15 and all(attributes[(y + dy) * 640 + x + dx] == 0
                                                     for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)))
    found = []
    for i in range(640 * 470):
        if attributes[i] != 15:
            continue
        x, y = i % 640 - 10, i // 640 - 10
        if 0 < x and x + 40 < 640 and 0 < y and y + 40 < 480 and pupil(x + 10, y + 10) and pupil(x + 30, y + 10):
            found.append((x + 20, y + 20, attributes[(y + 20) * 640 + x + 20]))
    return found


def seconds(nanos):
    return "%d.%09d" % divmod(int(nanos), 1_000_000_000)


class Replay:
    """The replay tool's game with the same clock and the keys the page gave."""

    def __init__(self, tool, folder):
        self.tool, self.folder, self.runs = tool, folder, 0

    def picture(self, at, keys):
        self.runs += 1
        script = os.path.join(self.folder, "keys%d" % self.runs)
        png = os.path.join(self.folder, "picture%d.png" % self.runs)
        with open(script, "w") as f:
            f.writelines("%s %s\n" % (seconds(t), name) for t, name in keys)
        subprocess.run([self.tool, "--clock", CLOCK, "--keys", script, "--until", seconds(at + 1_000_000_000),
                        "--png", "%s=%s" % (seconds(at), png)], check=True)
        return read_png_rgb(png)

    def sound(self, until):
        wav_path = os.path.join(self.folder, "sound.wav")
        subprocess.run([self.tool, "--clock", CLOCK, "--until", str(until), "--wav", wav_path], check=True)
        with wave.open(wav_path) as w:
            return struct.unpack("<%dh" % w.getnframes(), w.readframes(w.getnframes()))


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vortaki-web-")
        cls.replay = Replay(ARGS["replay"], cls.folder)
        cls.server = devtools.StaticServer(ARGS["web"])
        cls.browser = devtools.Browser()
        cls.browser.call("Page.enable")
        cls.browser.call("Page.navigate", url=cls.server.url + "index.html?test&clock=" + CLOCK)
        cls.keys = []  # (emulated time, replay key name) of every press the game took

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def state(self):
        return self.browser.evaluate("vortakiPage.test.state()")

    def wait_emulated(self, until):
        self.browser.wait_for("vortakiPage.test.state().now >= %d" % until, timeout=60)

    def press(self, code, key, text, virtual, name):
        """A key as the player presses it, noted with the moment the game took it."""
        before = len(self.browser.evaluate("vortakiPage.test.keyTimes()"))
        self.browser.key(code, key, text, virtual)
        times = self.browser.wait_for("(t => t.length > %d && t)(vortakiPage.test.keyTimes())" % before)
        self.keys.append((int(times[-1]), name))

    def picture(self):
        shown = self.browser.evaluate("vortakiPage.test.picture()")
        return shown["at"], shown["width"], shown["height"], base64.b64decode(shown["rgba"]), \
            base64.b64decode(shown["attributes"])

    def assertSameAsReplay(self, keys, skip=None, what="picture"):
        """The picture on the canvas is the replay's at the same emulated moment."""
        at, width, height, rgba, attributes = self.picture()
        rwidth, rheight, rgb = self.replay.picture(at, keys)
        self.assertEqual((width, height), (rwidth, rheight))
        differ = [i for i in range(width * height)
                  if (skip is None or attributes[i] != skip) and rgba[4 * i:4 * i + 3] != rgb[3 * i:3 * i + 3]]
        self.assertEqual(len(differ), 0, "%s at %s s: %d pixels differ from the replay's, the first at (%d, %d)" % (
            what, seconds(at), len(differ), differ[0] % width if differ else 0, differ[0] // width if differ else 0))
        return at, rgba

    def listens_for_pads(self):
        """Whether the page listens for gamepads (which starts the browser's polling of them)."""
        window = self.browser.call("Runtime.evaluate", expression="window")["result"]["objectId"]
        listeners = self.browser.call("DOMDebugger.getEventListeners", objectId=window)["listeners"]
        return any(listener["type"] == "gamepadconnected" for listener in listeners)

    def test_1_start_card_then_title_and_menu(self):
        state = self.browser.wait_for("vortakiPage.test.state().ready && vortakiPage.test.state()")
        self.assertFalse(self.listens_for_pads(), "the start card listens for gamepads")
        for words in ("arrow keys or keypad 4 / 6", "fire: space", "menu: 1–4", "pause: Pause or Alt+P",
                      "sound: Alt+M", "full screen: Alt+Enter", "press a key or click to start"):
            self.assertIn(words, state["card"])
        self.assertFalse(state["started"])
        self.browser.key("Space", " ", " ", 32)
        started = time.monotonic()
        state = self.browser.wait_for("vortakiPage.test.state().started && vortakiPage.test.state()")
        self.assertEqual(state["card"], "")
        self.browser.wait_for("vortakiPage.test.picture().at >= 0", timeout=10)
        print("start to the first picture: %.2f s" % (time.monotonic() - started), file=sys.stderr)
        self.wait_emulated(SETTLED_MENU * 1e9)
        self.assertTrue(self.listens_for_pads())
        self.assertEqual(self.browser.evaluate("vortakiPage.test.keyTimes()"), [], "the start key reached the game")
        self.assertSameAsReplay([], skip=PULSING, what="the menu")

    def test_2_intro_tune_as_the_replay_sounds_it(self):
        # The tune's second phrase, after its first long rest, is compared
        # note by note from each note's first sample: the page places its
        # sound once it knows how far the audio thread renders ahead.
        sound = self.browser.evaluate("vortakiPage.test.sound()")
        data = base64.b64decode(sound["samples"])
        page = struct.unpack("<%dh" % (len(data) // 2), data)
        replay = self.replay.sound(6)
        start_page, start_replay = after_rest(page), after_rest(replay)
        self.assertIsNotNone(start_page, "no rest in the page's sound")
        page_notes, replay_notes = notes(page, start_page, 4), notes(replay, start_replay, 4)
        self.assertEqual(len(page_notes), 4, "too few samples captured")
        for i, ((p0, p1), (r0, r1)) in enumerate(zip(page_notes, replay_notes)):
            self.assertEqual(p0 - start_page, r0 - start_replay, "note %d starts elsewhere" % i)
            self.assertEqual(p1 - p0, r1 - r0, "note %d lasts another time" % i)
            self.assertEqual(page[p0:p1], replay[r0:r1], "note %d sounds otherwise" % i)
        print("sound: %s" % latency(sound, sound["start"] + start_page, start_replay * 1000 / 48000), file=sys.stderr)

    def test_3_one_gives_the_play_screen(self):
        self.press("Digit1", "1", "1", 49, "1")
        self.wait_emulated(self.keys[-1][0] + 2e9)
        self.assertSameAsReplay(self.keys, what="the play screen")

    def alt_key(self, code, key, virtual):
        common = {"code": code, "key": key, "windowsVirtualKeyCode": virtual, "modifiers": 1}
        self.browser.call("Input.dispatchKeyEvent", type="rawKeyDown", **common)
        self.browser.call("Input.dispatchKeyEvent", type="keyUp", **common)

    def assertHeld(self, why):
        """The emulated machine stands: its clock, the HUD's TIME, its sound."""
        # The game runs on to the paused clock (at most the couple of
        # milliseconds it may be ahead), then stands.
        settled = "(async () => { const s = vortakiPage.test.state(); await new Promise(r => setTimeout(r, 100));" \
                  " return vortakiPage.test.state().now === s.now; })()"
        self.browser.wait_for(settled)
        before = self.state()
        self.assertEqual(before["paused"], why != "a panel", why)
        at = self.picture()[0]
        # A second of the page's own clock, read in the page.
        self.browser.evaluate("new Promise(r => setTimeout(r, 1000))")
        after = self.state()
        self.assertEqual(after["now"], before["now"], "the emulated clock ran on behind " + why)
        self.assertEqual(self.picture()[0], at, "a new picture came behind " + why)
        self.assertEqual(after["sound"]["state"], "suspended", "the sound went on behind " + why)
        if why != "a panel":
            self.assertEqual(after["status"], "paused")

    def test_3a_pause_and_alt_p_and_a_hidden_tab_hold_the_game(self):
        taken = len(self.browser.evaluate("vortakiPage.test.keyTimes()"))
        self.browser.key("Pause", "Pause", "", 19)
        self.assertHeld("Pause")
        self.browser.key("Digit4", "4", "4", 52)  # dropped while paused, as the window drops it
        self.alt_key("KeyP", "p", 80)
        self.browser.wait_for("!vortakiPage.test.state().paused && vortakiPage.test.state().status === ''")
        self.alt_key("KeyP", "p", 80)
        self.assertHeld("Alt+P")
        self.alt_key("KeyP", "p", 80)
        self.browser.wait_for(SOUND_GOES_ON)
        # Another tab in front hides this one: the game pauses, and says so on return.
        tab = self.browser.call("Target.createTarget", url="about:blank")["targetId"]
        self.browser.wait_for("document.hidden && vortakiPage.test.state().paused")
        self.browser.call("Target.closeTarget", targetId=tab)
        self.browser.wait_for("!document.hidden")
        state = self.state()
        self.assertTrue(state["paused"])
        self.assertEqual(state["status"], "paused: the tab was hidden")
        self.browser.evaluate("document.getElementById('pause').click()")
        self.assertFalse(self.state()["paused"])
        self.assertEqual(len(self.browser.evaluate("vortakiPage.test.keyTimes()")), taken, "a key reached the paused game")
        # The pauses took no emulated time: the picture is the replay's with the same keys.
        self.wait_emulated(self.state()["now"] + 0.5e9)
        self.assertSameAsReplay(self.keys, what="the play screen after the pauses")

    def aims(self, code, key, virtual, name):
        """The key turns the cannon, as the replay's `name` does."""
        self.press(code, key, "", virtual, name)
        self.wait_emulated(self.keys[-1][0] + 0.3e9)
        at, rgba = self.assertSameAsReplay(self.keys, what="after " + code)
        _, _, unaimed = self.replay.picture(at, self.keys[:-1])
        self.assertFalse(all(rgba[4 * i:4 * i + 3] == unaimed[3 * i:3 * i + 3] for i in range(640 * 480)),
                         "%s did not move the cannon" % code)

    def test_4_the_keys_form_shows_the_keys_now_pauses_and_binds(self):
        taken = len(self.browser.evaluate("vortakiPage.test.keyTimes()"))
        self.browser.evaluate("document.getElementById('keys').click()")
        fields = "['aim_left', 'aim_right', 'fire'].map(id => document.getElementById(id).value)"
        self.assertEqual(self.browser.evaluate(fields), ["ArrowLeft", "ArrowRight", ""], "the defaults")
        self.assertHeld("a panel")
        # The player gives aiming left Z as well, and takes the right arrow away.
        self.browser.evaluate("document.getElementById('aim_left').focus()")
        self.browser.key("KeyZ", "z", "z", 90)
        self.browser.key("KeyZ", "z", "z", 90)  # named once
        self.browser.evaluate("document.getElementById('aim_right').focus()")
        self.browser.key("Backspace", "Backspace", "", 8)
        self.browser.evaluate("document.getElementById('save').click()")
        self.assertEqual(self.browser.evaluate("localStorage.getItem('vortaki.controls')"),
                         "aim_left = ArrowLeft, KeyZ\naim_right =\nfire =\n")
        self.assertEqual(len(self.browser.evaluate("vortakiPage.test.keyTimes()")), taken,
                         "a key pressed in the form reached the game")
        self.browser.wait_for(SOUND_GOES_ON)  # closing it goes on
        self.press("ArrowRight", "ArrowRight", "", 39, "right")
        self.wait_emulated(self.keys[-1][0] + 0.3e9)
        at, rgba = self.assertSameAsReplay(self.keys, what="after the arrow")
        _, _, unaimed = self.replay.picture(at, [k for k in self.keys if k[1] != "right"])
        self.assertTrue(all(rgba[4 * i:4 * i + 3] == unaimed[3 * i:3 * i + 3] for i in range(640 * 480)),
                        "the unbound arrow key moved the cannon")
        self.aims("KeyZ", "z", 90, "kp4")
        self.aims("ArrowLeft", "ArrowLeft", 37, "kp4")
        # Num Lock off: the keypad's 6 is an arrow to the browser, and aims.
        self.aims("Numpad6", "ArrowRight", 39, "kp6")
        # The defaults come back with the form's button.
        self.browser.evaluate("document.getElementById('keys').click()")
        self.browser.evaluate("document.getElementById('defaults').click()")
        self.assertEqual(self.browser.evaluate(fields), ["ArrowLeft", "ArrowRight", ""])
        self.browser.evaluate("document.getElementById('save').click()")

    def test_5_a_gamepads_d_pad_aims(self):
        # A pad of the standard layout, as the Gamepad API shows it.
        self.browser.evaluate("""(() => {
            const pad = { connected: true, mapping: "standard", axes: [0, 0, 0, 0],
                          buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
            window.testPad = pad;
            navigator.getGamepads = () => [pad];
            dispatchEvent(new Event("gamepadconnected"));
        })()""")
        taken = len(self.browser.evaluate("vortakiPage.test.keyTimes()"))
        self.browser.evaluate("testPad.buttons[14].pressed = true")
        self.browser.wait_for("vortakiPage.test.keyTimes().length > %d" % taken)
        self.browser.evaluate("testPad.buttons[14].pressed = false")
        # Held past half a second on a slow machine, it repeats: each press is the replay's too.
        time.sleep(0.1)
        times = self.browser.evaluate("vortakiPage.test.keyTimes()")[taken:]
        self.keys.extend((int(t), "kp4") for t in times)
        self.wait_emulated(self.keys[-1][0] + 0.3e9)
        at, rgba = self.assertSameAsReplay(self.keys, what="after the pad's d-pad")
        _, _, unaimed = self.replay.picture(at, self.keys[:-len(times)])
        self.assertFalse(all(rgba[4 * i:4 * i + 3] == unaimed[3 * i:3 * i + 3] for i in range(640 * 480)),
                         "the pad's d-pad did not move the cannon")
        # Pads switched off in the keys form: the page stops listening, and the pad moves nothing.
        self.browser.evaluate("document.getElementById('keys').click()")
        self.browser.evaluate("document.getElementById('gamepad').click()")
        self.browser.evaluate("document.getElementById('save').click()")
        self.assertEqual(self.browser.evaluate("localStorage.getItem('vortaki.gamepad')"), "no")
        self.assertFalse(self.listens_for_pads())
        taken = len(self.browser.evaluate("vortakiPage.test.keyTimes()"))
        self.browser.evaluate("testPad.buttons[14].pressed = true")
        time.sleep(0.3)
        self.browser.evaluate("testPad.buttons[14].pressed = false")
        self.assertEqual(len(self.browser.evaluate("vortakiPage.test.keyTimes()")), taken, "a pad switched off pressed")
        self.browser.evaluate("document.getElementById('keys').click()")
        self.browser.evaluate("document.getElementById('gamepad').click()")
        self.browser.evaluate("document.getElementById('save').click()")
        self.assertTrue(self.listens_for_pads())

    def test_6_the_shot_lands_where_the_replay_lands_it_muted_then_sounding(self):
        # Alt+M: the shot's sound reaches Web Audio as silence.
        self.alt_key("KeyM", "m", 77)
        self.assertEqual(self.state()["status"], "sound off")
        self.browser.evaluate("vortakiPage.test.loudest()")
        self.press("Space", " ", " ", 32, "space")
        self.wait_emulated(self.keys[-1][0] + 2e9)
        self.assertEqual(self.browser.evaluate("vortakiPage.test.loudest()"), 0, "sound came through the mute")
        at, rgba = self.assertSameAsReplay(self.keys, what="after the shot")
        _, _, unfired = self.replay.picture(at, self.keys[:-1])
        self.assertFalse(all(rgba[4 * i:4 * i + 3] == unfired[3 * i:3 * i + 3] for i in range(640 * 480)),
                         "the shot changed nothing")
        self.alt_key("KeyM", "m", 77)
        self.assertEqual(self.state()["status"], "sound on")
        # Nothing sounds: the audio output sleeps, and the shot's first tone wakes it in time.
        self.browser.wait_for("(s => s.idle && s.state === 'suspended')(vortakiPage.test.state().sound)", timeout=10)
        late = self.browser.evaluate("vortakiPage.test.sound()")["late"]
        self.press("Space", " ", " ", 32, "space")
        self.wait_emulated(self.keys[-1][0] + 2e9)
        self.assertGreater(self.browser.evaluate("vortakiPage.test.loudest()"), 0, "the second shot made no sound")
        self.assertEqual(self.browser.evaluate("vortakiPage.test.sound()")["late"], late,
                         "the shot's sound came after its frame was rendered")

    def test_7_a_1080p_viewport_shows_the_picture_larger_and_crisp(self):
        # A 1080p monitor less the browser's own bars: whole factors alone give 1x there.
        self.browser.call("Emulation.setDeviceMetricsOverride", width=1920, height=937, deviceScaleFactor=1,
                          mobile=False)
        self.browser.wait_for("innerWidth === 1920 && innerHeight === 937")
        shown = self.browser.evaluate("new Promise(r => requestAnimationFrame(() => r(vortakiPage.test.shown())))")
        left, top, width, height = shown["css"]
        self.assertAlmostEqual(width / height, 4 / 3, places=2)
        self.assertGreater(height, 0.9 * (937 - 44), "the picture leaves the viewport's height unused")
        self.assertGreaterEqual(left, 0)
        self.assertGreaterEqual(top, 0)
        # Crisp: the canvas holds the picture enlarged by nearest pixels, whole
        # cells of one colour that the browser brings down to its size.
        factor = shown["width"] // 640
        self.assertGreaterEqual(factor * 640, width)
        self.assertTrue(shown["sharp"])
        rgba, big = base64.b64decode(shown["picture"]), base64.b64decode(shown["rgba"])
        row = 4 * 640 * factor
        wrong = sum(1 for y in range(0, 480 * factor, 7) for x in range(0, 640 * factor, 5)
                    if big[y * row + 4 * x:y * row + 4 * x + 3] !=
                    rgba[4 * ((y // factor) * 640 + x // factor):4 * ((y // factor) * 640 + x // factor) + 3])
        self.assertEqual(wrong, 0, "the enlarged picture is not the picture's pixels")
        self.browser.call("Emulation.clearDeviceMetricsOverride")

    def replay_state(self, keys_file):
        out = os.path.join(self.folder, "replayed.json")
        subprocess.run([ARGS["replay"], "--keys", keys_file, "--state", "end=" + out], check=True)
        with open(out) as f:
            return json.load(f)

    def test_7_b_a_game_downloaded_replays_to_the_pages_state(self):
        downloads = os.path.join(self.folder, "downloads")
        os.makedirs(downloads)
        self.browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        # The games panel pauses the game: the download is the game as it stands.
        self.browser.evaluate("document.getElementById('games-button').click()")
        self.browser.wait_for("vortakiPage.test.state().sound.state === 'suspended'")
        state = self.browser.evaluate("vortakiPage.test.stateJson()")
        self.browser.evaluate("document.getElementById('download').click()")
        names = self.browser.wait_for(
            "(n => n.length && n)(JSON.parse(localStorage.getItem('vortaki.games') || '[]').map(g => g.name))")
        self.assertEqual(len(names), 1)
        path = os.path.join(downloads, names[0])
        deadline = time.monotonic() + 30
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(path) as f:
            text = f.read()
        self.assertTrue(text.startswith("# vortaki recording clock=%s costs=" % CLOCK), text[:80])
        self.assertIn("# stopped at ", text)
        replayed = self.replay_state(path)
        self.assertEqual(replayed, state, "the downloaded game replays to another state")
        self.browser.evaluate("document.getElementById('games-close').click()")

    def marked_picture(self, launching=False):
        """The canvas against the frame it shows: every alien and the cannon
        carry the mark of their colour at their middle, and every other pixel
        is the frame's own colour. Returns the aliens' middles and colours.
        `launching`: a picture of a flight, in which the alien may still lie
        over the cannon. Xor-ed together, neither the face nor the ring can be
        found in the pixels, though the page rightly marks both; the pixels
        around the cannon are then not judged."""
        at, width, height, rgba, attributes = self.picture()
        self.assertEqual((width, height), (640, 480))
        aliens = [face for face in faces(attributes) if 2 <= face[2] <= 5]
        marked = list(aliens)
        # The cannon in an alien colour: the aim point on its path y = 440 + |x - 360|,
        # the ring of radius 10 around it.
        for x in range(331, 390):
            y = 440 + abs(x - 360)
            c = attributes[y * 640 + x - 10]
            ring = (attributes[y * 640 + x + 10], attributes[(y - 10) * 640 + x], attributes[y * 640 + x])
            inside = (attributes[y * 640 + x - 9], attributes[y * 640 + x + 9], attributes[(y - 9) * 640 + x])
            if 2 <= c <= 5 and ring == (c, c, c) and c not in inside:
                marked.append((x, y, c))
                break
        expected = bytearray(b"".join(PALETTE_RGBA[a] for a in attributes))
        for x, y, colour in marked:
            for (dx, dy), rgb in mark_of(colour).items():
                i = 4 * ((y - MARK // 2 + dy) * 640 + x - MARK // 2 + dx)
                expected[i:i + 3] = bytes(rgb)
        wrong = [i // 4 for i in range(0, len(expected), 4) if expected[i:i + 4] != rgba[i:i + 4]] \
            if expected != rgba else []
        if launching:
            wrong = [i for i in wrong if not (300 <= i % 640 < 420 and i // 640 >= 400)]
        self.assertEqual(wrong[:3], [], "picture at %s s: %d pixels are not the frame's or its marks'" % (
            seconds(at), len(wrong)))
        return aliens

    def test_7a_colour_marks_follow_every_alien_and_are_kept_in_the_browser(self):
        self.assertEqual(self.browser.evaluate("document.getElementById('marks').textContent"), "marks on")
        self.browser.evaluate("document.getElementById('marks').click()")
        self.assertEqual(self.browser.evaluate("localStorage.getItem('vortaki.colourMarks')"), "yes")
        self.assertEqual(self.browser.evaluate("document.getElementById('marks').textContent"), "marks off")
        # The picture standing still is drawn again, marked: the grid's aliens and the green cannon.
        grid = self.marked_picture()
        self.assertGreater(len(grid), 0)
        # A shot: pictures of its flight, each marked exactly where the alien is.
        self.press("Space", " ", " ", 32, "space")
        flying = set()
        deadline = time.monotonic() + 30
        while len(flying) < 2 and time.monotonic() < deadline:
            for x, y, _ in self.marked_picture(launching=True):
                if (x - 200) % 40 or (y + 20) % 40:
                    flying.add((x, y))
        self.assertGreaterEqual(len(flying), 2, "the flight was not seen in two places")
        self.wait_emulated(self.keys[-1][0] + 2e9)
        self.marked_picture()
        # Off again: the page shows the replay's picture, byte for byte.
        self.browser.evaluate("document.getElementById('marks').click()")
        self.assertEqual(self.browser.evaluate("localStorage.getItem('vortaki.colourMarks')"), "no")
        self.assertSameAsReplay(self.keys, what="with the marks off")
        self.browser.evaluate("document.getElementById('marks').click()")

    def test_7b_the_page_opens_with_the_marks_the_player_left_on(self):
        self.browser.call("Page.reload")
        self.browser.wait_for("vortakiPage.test.state().ready", timeout=30)
        self.assertEqual(self.browser.evaluate("document.getElementById('marks').textContent"), "marks off")
        self.assertEqual(self.browser.evaluate("vortakiPage.colourMarks()"), True)

    def test_8_the_page_starts_without_the_network_after_one_visit(self):
        self.browser.wait_for("navigator.serviceWorker.ready.then(r => !!r.active)")
        self.assertEqual(self.browser.evaluate("document.querySelector('link[rel=manifest]').href"),
                         self.server.url + "vortaki.webmanifest")
        self.server.close()  # the network is gone
        self.browser.call("Page.reload")
        state = self.browser.wait_for("vortakiPage.test.state().ready && vortakiPage.test.state()")
        self.assertIn("press a key or click to start", state["card"])
        self.assertTrue(self.browser.evaluate("!!navigator.serviceWorker.controller"))
        # A new build on the same server: the load that finds it still runs the
        # kept one, and the next load runs the new one, its old cache gone.
        old_cache = self.browser.evaluate("caches.keys()")
        new_build = os.path.join(self.folder, "new-build")
        shutil.copytree(ARGS["web"], new_build)
        page = os.path.join(new_build, "index.html")
        with open(page) as f:
            text = f.read()
        with open(page, "w") as f:
            f.write(text.replace("<title>VORTAKI</title>", "<title>VORTAKI, the new build</title>"))
        worker = os.path.join(new_build, "service-worker.js")
        with open(worker) as f:
            text = f.read()
        with open(worker, "w") as f:
            f.write(text.replace(old_cache[0], "vortaki-the-new-build"))
        port = int(self.server.url.rsplit(":", 1)[1].strip("/"))
        self.server = devtools.StaticServer(new_build, port)
        self.browser.call("Page.reload")
        self.browser.wait_for("vortakiPage.test.state().ready")
        self.assertEqual(self.browser.evaluate("document.title"), "VORTAKI")
        self.browser.wait_for("caches.keys().then(k => k.length === 1 && k[0] === 'vortaki-the-new-build')")
        self.browser.call("Page.reload")
        self.browser.wait_for("vortakiPage.test.state().ready")
        self.assertEqual(self.browser.evaluate("document.title"), "VORTAKI, the new build")

    def choose_file(self, path):
        document = self.browser.call("DOM.getDocument")["root"]["nodeId"]
        node = self.browser.call("DOM.querySelector", nodeId=document, selector="#watch-file")["nodeId"]
        self.browser.call("DOM.setFileInputFiles", files=[path], nodeId=node)

    def test_9_a_recording_made_in_the_window_plays_on_the_page_to_its_end(self):
        # A file that is no key script gets the replay tool's own message.
        bad = os.path.join(self.folder, "bad.keys")
        with open(bad, "w") as f:
            f.write("1.5 space\n0.5 kp4\n")
        tool = subprocess.run([ARGS["replay"], "--keys", bad], capture_output=True, text=True)
        message = tool.stderr.splitlines()[0].replace("vortaki-replay: " + bad, "bad.keys")
        self.choose_file(bad)
        self.assertEqual(self.browser.wait_for("document.getElementById('games-error').textContent"), message)
        # One far too large for a recording is refused before it is read.
        huge = os.path.join(self.folder, "huge.keys")
        with open(huge, "w") as f:
            f.write("0 space\n" * (1 << 21) + "1")
        self.choose_file(huge)
        self.assertEqual(self.browser.wait_for(
            "(t => t.startsWith('huge') && t)(document.getElementById('games-error').textContent)"),
            "huge.keys: larger than 16 MiB: no recording")
        # The window's recording: the page starts afresh to play it.
        self.choose_file(WINDOW_RECORDING)
        state = self.browser.wait_for("location.search.includes('watch') && vortakiPage.test.state().ready"
                                      " && vortakiPage.test.state()")
        self.assertIn("to watch window-game.keys", state["card"])
        self.browser.key("Space", " ", " ", 32)
        self.browser.wait_for("vortakiPage.test.state().started")
        # Tab held: fast.
        self.browser.call("Input.dispatchKeyEvent", type="rawKeyDown", code="Tab", key="Tab", windowsVirtualKeyCode=9)
        self.browser.wait_for("vortakiPage.test.state().ended", timeout=240)
        self.assertEqual(self.browser.evaluate("vortakiPage.test.stateJson()"), self.replay_state(WINDOW_RECORDING))
        self.assertIn("the recording has ended", self.state()["status"])

    def test_9b_the_page_keeps_the_last_five_games_within_a_mebibyte(self):
        kept = self.browser.evaluate("""(() => {
            localStorage.setItem("vortaki.games", "not a list");  // spoilt: nothing kept, nothing broken
            const seen = [vortakiGames.list().length];
            for (let i = 1; i <= 7; ++i) vortakiGames.keep("game" + i, "# game " + i + "\\n");
            vortakiGames.keep("game6", "# game 6, on\\n");  // the game going on replaces its own entry
            seen.push(vortakiGames.list().map(g => g.name).join(" "));
            vortakiGames.keep("big", "#".repeat(700000));
            vortakiGames.keep("bigger", "#".repeat(400000));  // the two together pass 1 MiB: the older goes, and all before it
            seen.push(vortakiGames.list().map(g => g.name).join(" "));
            return seen;
        })()""")
        self.assertEqual(kept, [0, "game6 game7 game5 game4 game3", "bigger"])


    def test_9c_a_stage_of_four_colours_carries_every_colours_mark(self):
        # The won game of the README's pictures, watched up to stage 5 and paused there.
        won = os.path.join(self.folder, "won.keys")
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../docs/screenshots/victory.keys")) as f:
            presses = [line for line in f if line.strip() and not line.startswith("#") and float(line.split()[0]) < 80]
        with open(won, "w") as f:
            f.write("# vortaki recording clock=%s costs=%d\n" % (CLOCK, COSTS))
            f.writelines(presses)
        self.choose_file(won)
        self.browser.wait_for("(s => s.ready && s.card.includes('to watch won.keys'))(vortakiPage.test.state())",
                              timeout=30)
        self.browser.key("Space", " ", " ", 32)
        self.browser.wait_for("vortakiPage.test.state().started")
        deadline = time.monotonic() + 150
        while time.monotonic() < deadline and not any(c == 5 for _, _, c in faces(self.picture()[4])):
            time.sleep(0.2)
        self.browser.key("Pause", "Pause", "", 19)
        self.browser.wait_for("vortakiPage.test.state().paused")
        self.browser.evaluate("vortakiPage.colourMarks() || document.getElementById('marks').click()")
        colours = {c for _, _, c in self.marked_picture()}
        self.assertEqual(colours, {2, 3, 4, 5}, "not a stage of four colours")


if __name__ == "__main__":
    ARGS["web"], ARGS["replay"] = sys.argv[1], sys.argv[2]
    # One page session: each step goes on from where the one before left the
    # game. A stall of the page's thread holds the page's clock back and moves
    # no emulated time, so the replay follows the run whatever the machine's load.
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(WebPage)
    result = unittest.TextTestRunner(verbosity=2, failfast=True).run(suite)
    passed = result.testsRun - len(result.failures) - len(result.errors)
    print("web page: %d passed, %d failed" % (passed, suite.countTestCases() - passed))
    sys.exit(0 if result.wasSuccessful() else 1)
