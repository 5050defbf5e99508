"""The page on a phone in headless Chromium (touch emulation, a 360 x 740
portrait viewport): the on-screen controls lie beside the picture in portrait
and landscape, and taps alone play a game, checked against the replay tool's
game with the same presses at the same emulated moments.

    touch_test.py BUILD_WEB_DIR REPLAY_TOOL
"""

import base64
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
from page_test import CLOCK, SETTLED_MENU, Replay, seconds  # noqa: E402

ARGS = {}
# The touch controls by the pad input each one presses, and the replay's name for it.
CONTROLS = {"aim left": (14, "kp4"), "aim right": (15, "kp6"), "fire": (0, "space"), "1": (9, "1")}
CONTROLS_JS = "[...document.querySelectorAll('#touch button')].map(b => [b.textContent, b.dataset.input," \
              " ...['left', 'top', 'right', 'bottom'].map(k => b.getBoundingClientRect()[k])])"
PICTURE_JS = "(r => [r.left, r.top, r.right, r.bottom])(document.getElementById('screen').getBoundingClientRect())"


class TouchPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vortaki-touch-")
        cls.replay = Replay(ARGS["replay"], cls.folder)
        cls.server = devtools.StaticServer(ARGS["web"])
        cls.browser = devtools.Browser()
        cls.browser.call("Page.enable")
        cls.phone(360, 740, wait=False)
        cls.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        cls.browser.call("Page.navigate", url=cls.server.url + "index.html?test&clock=" + CLOCK)
        cls.keys = []  # (emulated time, replay key name) of every press the game took
        cls.names = {str(i): name for i, name in CONTROLS.values()}

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    @classmethod
    def phone(cls, width, height, wait=True):
        cls.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=2,
                         mobile=True)
        if wait:
            cls.browser.wait_for("innerWidth === %d && innerHeight === %d" % (width, height))

    def controls(self):
        return {name: (float(l), float(t), float(r), float(b), int(i)) for name, i, l, t, r, b
                in self.browser.evaluate(CONTROLS_JS)}

    def centre(self, name):
        l, t, r, b, _ = self.controls()[{"aim left": "←", "aim right": "→"}.get(name, name)]
        return (l + r) / 2, (t + b) / 2

    def touch(self, kind, points):
        self.browser.call("Input.dispatchTouchEvent", type=kind,
                          touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points.items()])

    def taken(self):
        return self.browser.evaluate("vortakiPage.test.keyTimes()")

    def note_presses(self, before):
        """The presses the game took since `before`, by the controls that gave them."""
        times, inputs = self.browser.wait_for(
            "(t => t[0].length === t[1].length && t)([vortakiPage.test.keyTimes(), vortakiPage.test.touchPresses()])")
        self.keys.extend((int(t), self.names[str(i)]) for t, i in zip(times[before:], inputs[before:]))

    def tap(self, name):
        before = len(self.taken())
        self.touch("touchStart", {1: self.centre(name)})
        self.touch("touchEnd", {})
        self.browser.wait_for("vortakiPage.test.keyTimes().length > %d" % before)
        self.note_presses(before)

    def state_at(self, at, keys):
        script = os.path.join(self.folder, "state-keys")
        out = os.path.join(self.folder, "state.json")
        with open(script, "w") as f:
            f.writelines("%s %s\n" % (seconds(t), name) for t, name in keys)
        subprocess.run([ARGS["replay"], "--clock", CLOCK, "--keys", script, "--until", seconds(at),
                        "--state", "end=" + out], check=True)
        with open(out) as f:
            return json.load(f)

    def wait_emulated(self, until):
        self.browser.wait_for("vortakiPage.test.state().now >= %d" % until, timeout=60)

    def assertBesideThePicture(self, what):
        pl, pt, pr, pb = self.browser.evaluate(PICTURE_JS)
        width, height = self.browser.evaluate("[innerWidth, innerHeight]")
        self.assertGreaterEqual(pl, 0, what)
        self.assertLessEqual(pr, width, what)
        for name, (l, t, r, b, _) in self.controls().items():
            self.assertTrue(r <= pl or l >= pr or b <= pt or t >= pb, "%s covers the picture in %s" % (name, what))
            self.assertGreaterEqual(min(r - l, b - t), 44, "%s is too small to tap in %s" % (name, what))
            self.assertTrue(0 <= l and r <= width and 0 <= t and b <= height, "%s is off the %s screen" % (name, what))

    def test_1_the_controls_lie_beside_the_picture_in_portrait_and_landscape(self):
        state = self.browser.wait_for("vortakiPage.test.state().ready && vortakiPage.test.state()")
        self.assertIn("tap to start", state["card"])
        self.assertIn("fire", state["card"])
        self.assertEqual(len(self.controls()), 9)
        self.assertBesideThePicture("portrait")
        self.phone(740, 360)
        self.browser.evaluate("new Promise(r => requestAnimationFrame(r))")
        self.assertBesideThePicture("landscape")
        self.phone(360, 740)
        self.browser.evaluate("new Promise(r => requestAnimationFrame(r))")

    def test_2_a_tap_starts_and_one_gives_the_play_screen(self):
        self.touch("touchStart", {1: (180, 300)})
        self.touch("touchEnd", {})
        self.browser.wait_for("vortakiPage.test.state().started")
        self.wait_emulated(SETTLED_MENU * 1e9)
        self.assertEqual(self.taken(), [], "the start tap reached the game")
        self.tap("1")
        self.wait_emulated(self.keys[-1][0] + 2e9)
        self.assertEqual(self.state_at(self.keys[-1][0] + 2e9, self.keys)["screenMode"], "Graphics640x480")

    def test_3_a_held_aim_repeats_while_held_and_fires_with_another_finger(self):
        before = len(self.taken())
        self.touch("touchStart", {1: self.centre("aim right")})
        self.browser.wait_for("vortakiPage.test.keyTimes().length >= %d" % (before + 3), timeout=10)
        # A second finger fires while the first still aims.
        self.touch("touchStart", {1: self.centre("aim right"), 2: self.centre("fire")})
        self.touch("touchEnd", {1: self.centre("aim right")})
        self.browser.wait_for("vortakiPage.test.touchPresses().slice(%d).includes(0)" % before)
        self.touch("touchEnd", {})
        self.note_presses(before)
        held = len(self.taken())
        self.browser.evaluate("new Promise(r => setTimeout(r, 300))")  # three repeats' time
        self.assertEqual(len(self.taken()), held, "the aim went on repeating after the finger left")
        names = [name for _, name in self.keys[-(held - before):]]
        self.assertGreaterEqual(names.count("kp6"), 3)
        self.assertIn("space", names)

    def test_4_taps_aim_and_fire_a_shot_that_scores(self):
        self.wait_emulated(self.keys[-1][0] + 3e9)  # the last shot has landed
        now = self.browser.evaluate("vortakiPage.test.state().now")
        score = self.state_at(now, self.keys)["score"]
        # Which number of aiming taps makes the shot score, by the replay of this very game.
        for count in range(0, 30):
            for name in ("aim left", "aim right"):
                step = 0.1e9
                trial = self.keys + [(int(now + (i + 1) * step), CONTROLS[name][1]) for i in range(count)] + \
                    [(int(now + (count + 1) * step), "space")]
                if self.state_at(now + (count + 5) * step + 3e9, trial)["score"] > score:
                    break
            else:
                continue
            break
        else:
            self.fail("no shot from here scores in the replay")
        for _ in range(count):
            self.tap(name)
        self.tap("fire")
        self.wait_emulated(self.keys[-1][0] + 3e9)
        at = self.browser.evaluate("vortakiPage.test.state().now")
        self.assertGreater(self.state_at(at, self.keys)["score"], score, "the tapped shot did not score")
        # And the page shows that game: its picture is the replay's.
        shown = self.browser.evaluate("vortakiPage.test.picture()")
        _, _, rgb = self.replay.picture(shown["at"], self.keys)
        rgba = base64.b64decode(shown["rgba"])
        self.assertTrue(all(rgba[4 * i:4 * i + 3] == rgb[3 * i:3 * i + 3] for i in range(640 * 480)),
                        "the page's picture is not the replay's")


if __name__ == "__main__":
    ARGS["web"], ARGS["replay"] = sys.argv[1], sys.argv[2]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(TouchPage)
    result = unittest.TextTestRunner(verbosity=2, failfast=True).run(suite)
    passed = max(0, result.testsRun - len(result.failures) - len(result.errors))
    print("web page: %d passed, %d failed" % (passed, suite.countTestCases() - passed))
    sys.exit(0 if result.wasSuccessful() else 1)
