"""The web page in headless Chromium (software drawing): the size of each
file, start to the first title picture, then the whole browser's CPU over
10 s at the menu and in the play loop between shots, as a share of one core,
and the sound's output buffering and underruns (glitches) over the run.

    /usr/bin/python3 bench/web_cpu.py build-web
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import devtools  # noqa: E402


def cpu_seconds(root_pid):
    """User + system CPU of a process and all its descendants."""
    ticks = os.sysconf("SC_CLK_TCK")
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append((int(entry), int(fields[11]) + int(fields[12])))
            except OSError:
                pass
    total, todo = 0, [root_pid]
    with open("/proc/%d/stat" % root_pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
        total += int(fields[11]) + int(fields[12])
    while todo:
        for pid, used in children.get(todo.pop(), []):
            total += used
            todo.append(pid)
    return total / ticks


def share(browser, seconds=10):
    before, start = cpu_seconds(browser.process.pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(browser.process.pid) - before) / (time.monotonic() - start)


def main():
    for name in sorted(os.listdir(sys.argv[1])):
        print("%s: %d bytes" % (name, os.path.getsize(os.path.join(sys.argv[1], name))))
    server = devtools.StaticServer(sys.argv[1])
    browser = devtools.Browser()
    try:
        browser.call("Page.navigate", url=server.url + "index.html?test")
        browser.wait_for("vortakiPage.test.state().ready")
        time.sleep(3)
        print("the start card, no program yet: %.1f %% of one core" % (100 * share(browser)))
        started = time.monotonic()
        browser.key("Space", " ", " ", 32)
        # The first title picture: the first one that is not all black.
        browser.wait_for("(p => atob(p.rgba).split('').some((c, i) => i % 4 != 3 && c != '\\0'))"
                         "(vortakiPage.test.picture())", timeout=30, poll=0.01)
        print("start to the first title picture: %.2f s" % (time.monotonic() - started))
        browser.wait_for("vortakiPage.test.state().now >= 12e9", timeout=60)
        print("the menu, waiting for a key: %.1f %% of one core" % (100 * share(browser)))
        browser.key("Digit1", "1", "1", 49)
        time.sleep(2)
        print("the play loop between shots: %.1f %% of one core" % (100 * share(browser)))
        print("pull-forwards: %s" % browser.evaluate("vortakiPage.test.stalls()"))
        sound = browser.evaluate("vortakiPage.test.state().sound")
        print("sound: buffering %.1f + %.1f ms (the browser's base and output latency), %s underruns" % (
            1000 * sound["baseLatency"], 1000 * sound["outputLatency"], sound["underruns"]))
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
