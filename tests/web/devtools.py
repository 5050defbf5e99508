"""A small client of the DevTools protocol: headless Chromium on a fresh
profile, one page, and the page served from 127.0.0.1."""

import ctypes
import functools
import http.server
import json
import os
import re
import resource
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class StaticServer:
    """Serves a folder on 127.0.0.1, on a free port the system picks (or on
    `port`: the same origin again)."""

    def __init__(self, folder, port=0):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        if self.thread.is_alive():
            self.httpd.shutdown()
            self.httpd.server_close()
            self.thread.join()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def _no_realtime_scheduling():
    """Chromium as an ordinary user runs it: its audio threads get no
    real-time scheduling. As root (with the kernel's real-time throttling off
    here) the audio worklet's thread would run SCHED_RR, and when its garbage
    collector's sweeping spins there for a few hundred milliseconds it starves
    the page's thread queued on the same core: the game stops and is pulled
    forward."""
    resource.setrlimit(resource.RLIMIT_RTPRIO, (0, 0))
    if os.geteuid() == 0:
        pr_capbset_drop, cap_sys_nice = 24, 23
        ctypes.CDLL(None, use_errno=True).prctl(pr_capbset_drop, cap_sys_nice, 0, 0, 0)


class Browser:
    """Headless Chromium with one page, driven over its DevTools socket."""

    FLAGS = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--no-first-run", "--remote-debugging-port=0", "--window-size=1400,1200",
             # Compiled on first call, the game's functions make the first
             # title stall for tens of milliseconds, which pulls the page's
             # clock forward where no replay follows it: compile them up front.
             "--js-flags=--no-wasm-lazy-compilation"]

    def __init__(self, binary="chromium"):
        self.profile = tempfile.mkdtemp(prefix="vortaki-chromium-")
        flags = list(self.FLAGS) + ["--user-data-dir=" + self.profile]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.process = subprocess.Popen([binary] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                        preexec_fn=_no_realtime_scheduling)
        port = self._debugging_port()
        pages = []
        deadline = time.monotonic() + 30
        while not pages and time.monotonic() < deadline:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port) as reply:
                pages = [t for t in json.load(reply) if t["type"] == "page"]
            if not pages:
                time.sleep(0.1)
        self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60,
                                                  suppress_origin=True)
        self.next_id = 0
        self.events = []

    def _debugging_port(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line and self.process.poll() is not None:
                raise RuntimeError("chromium ended before it opened its DevTools port")
            found = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if found:
                # Keep reading its messages so that the pipe never fills.
                threading.Thread(target=self.process.stderr.read, daemon=True).start()
                return int(found.group(1))
        raise RuntimeError("chromium opened no DevTools port within 30 s")

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30, poll=0.05):
        """Evaluates `expression` until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None  # the page is still loading
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("%s still false after %g s" % (expression, timeout))
            time.sleep(poll)

    def key(self, code, key, text="", virtual=0):
        """Presses and releases one key, as the keyboard would."""
        common = {"code": code, "key": key, "windowsVirtualKeyCode": virtual, "nativeVirtualKeyCode": virtual}
        if code.startswith("Numpad"):
            common["location"] = 3
        self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", text=text, **common)
        self.call("Input.dispatchKeyEvent", type="keyUp", **common)

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process.stderr.close()
            shutil.rmtree(self.profile, ignore_errors=True)
