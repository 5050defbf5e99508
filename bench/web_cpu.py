"""The web page in headless Chromium (software drawing), beside two pages
that do the least it could, in the same browser: a still page (a picture
drawn once) and a page that converts and puts a whole 640 x 480 picture
at every animation frame (bench/web_baselines/). Prints the size of each
file, the whole browser's CPU over 10 s (as a share of one core) on each
baseline, on the start card, at the menu and in the play loop between
shots (the still ones over 20 s, once the browser's own work after the load
is done), the time from the start key to the first title picture, and the
sound's output buffering and underruns (glitches) over the run; one
key=value line each, for bench/run.

    /usr/bin/python3 bench/web_cpu.py build-web
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import devtools  # noqa: E402


def thread_times(root_pid):
    """Run time in ns of every thread of a process and all its descendants,
    by (pid, tid), from the kernel's schedstat: the ticks of /proc/PID/stat
    are too coarse for a still page's tenth of a percent."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    children.setdefault(int(f.read().rsplit(")", 1)[1].split()[1]), []).append(int(entry))
            except OSError:
                pass
    times, todo = {}, [root_pid]
    while todo:
        pid = todo.pop()
        try:
            for task in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    times[(pid, task)] = int(f.read().split()[0])
        except OSError:
            pass  # gone meanwhile
        todo.extend(children.get(pid, []))
    return times


def share(browser, seconds=10):
    """The browser's CPU over `seconds`, % of one core: what each thread ran
    meanwhile (a thread that ended in between is not counted)."""
    before, start = thread_times(browser.process.pid), time.monotonic()
    time.sleep(seconds)
    after = thread_times(browser.process.pid)
    ran = sum(t - before.get(key, 0) for key, t in after.items())
    return 100 * ran / 1e9 / (time.monotonic() - start)


# A page that should stand still is measured once the browser's own work
# after a load (its collections, the service worker's start) is over.
SETTLE_STILL = 15
MEASURE_STILL = 20


def baseline(browser, server, name, settle, seconds):
    browser.call("Page.navigate", url=server.url + name + ".html")
    browser.wait_for("document.readyState === 'complete'")
    time.sleep(settle)
    print("page=%s cpu=%.3f" % (name, share(browser, seconds)))


def main():
    for name in sorted(os.listdir(sys.argv[1])):
        print("file=%s bytes=%d" % (name, os.path.getsize(os.path.join(sys.argv[1], name))))
    server = devtools.StaticServer(sys.argv[1])
    baselines = devtools.StaticServer(os.path.join(HERE, "web_baselines"))
    browser = devtools.Browser()
    try:
        baseline(browser, baselines, "put_image", 3, 10)
        baseline(browser, baselines, "still", SETTLE_STILL, MEASURE_STILL)
        browser.call("Page.navigate", url=server.url + "index.html?test")
        browser.wait_for("vortakiPage.test.state().ready")
        time.sleep(SETTLE_STILL)
        print("page=game state=card cpu=%.3f" % share(browser, MEASURE_STILL))
        started = time.monotonic()
        browser.key("Space", " ", " ", 32)
        # The first title picture: the first one that is not all black.
        browser.wait_for("(p => atob(p.rgba).split('').some((c, i) => i % 4 != 3 && c != '\\0'))"
                         "(vortakiPage.test.picture())", timeout=30, poll=0.01)
        print("page=game first_picture=%.2f" % (time.monotonic() - started))
        browser.wait_for("vortakiPage.test.state().now >= 12e9", timeout=60)
        print("page=game state=menu cpu=%.2f" % share(browser))
        browser.key("Digit1", "1", "1", 49)
        time.sleep(2)
        print("page=game state=play cpu=%.2f" % share(browser))
        print("page=game pull_forwards=%d" % len(browser.evaluate("vortakiPage.test.stalls()")))
        sound = browser.evaluate("vortakiPage.test.state().sound")
        print("page=game base_latency_ms=%.1f output_latency_ms=%.1f underruns=%s" % (
            1000 * sound["baseLatency"], 1000 * sound["outputLatency"], sound["underruns"]))
    finally:
        browser.close()
        baselines.close()
        server.close()


if __name__ == "__main__":
    main()
