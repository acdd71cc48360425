#!/usr/bin/env python3
"""The library's web scene in a real browser.

Writes the scene of a small triangulation, serves its folder on 127.0.0.1
and loads the page in headless Chromium, driven over its DevTools pipe.
Fails on any console error, exception or failed request of the page, and
unless a screenshot of the canvas shows the mesh in the model colour. Then
opens the same page straight from disk: there the mesh cannot load, and the
viewer must say so with its hint and draw no mesh.

    check_web_scene.py <write_web_scene program> <chromium> <work folder>
"""
import base64
import fcntl
import functools
import http.server
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HINT = "Cannot load 3d.obj (open the page through a web server)"
SCENE_FILES = ("index.html", "meshview.js", "meshview.touch.js", "3d.obj")
CHROMIUM_FLAGS = (
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--remote-debugging-pipe", "--window-size=1280,1000", "--hide-scrollbars",
)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


# ---------------------------------------------------------------- PNG
def decode_png(data):
    """Width, height and rows of RGB(A) tuples of an 8-bit PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unsupported PNG layout")
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    bpp = 4 if ctype == 6 else 3
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        ftype, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[k:k + 3]) for k in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def mesh_pixel_share(png):
    """Share of pixels in the model colour (#CAA618, shaded to half at
    least): yellow, far from the grey and white background."""
    width, height, rows = decode_png(png)
    hits = sum(1 for row in rows for (r, g, b) in row if r - b > 60 and g - b > 45 and r >= g)
    return hits / float(width * height)


# ---------------------------------------------------------------- DevTools
class Browser:
    """Headless Chromium driven over --remote-debugging-pipe: commands go
    to its fd 3, answers and events come from its fd 4, NUL-separated."""

    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        # The browser wants the pipe ends as its fds 3 and 4. They are moved
        # there in the child from copies far above, so that no move
        # overwrites the other end; while the originals are open here, 3 and
        # 4 are taken and nothing else of the child's start-up lands there.
        high_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD_CLOEXEC, 100)
        high_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD_CLOEXEC, 100)

        def child_fds():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)
        self.log = open(os.path.join(os.path.dirname(profile), "chromium.log"), "wb")
        self.proc = subprocess.Popen(
            [chromium, *CHROMIUM_FLAGS, "--user-data-dir=" + profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            close_fds=False, preexec_fn=child_fds)
        for fd in (to_browser_r, from_browser_w, high_r, high_w):
            os.close(fd)
        self.buffer, self.next_id, self.events = b"", 1, []
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        self.log.close()

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            if time.time() > deadline:
                raise TimeoutError("no answer from Chromium")
            ready, _, _ = select.select([self.from_browser], [], [], 0.5)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise RuntimeError("Chromium closed its DevTools pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=True, timeout=30):
        msg_id, self.next_id = self.next_id, self.next_id + 1
        msg = {"id": msg_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(msg).encode() + b"\0")
        deadline = time.time() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == msg_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            if "method" in answer:
                self.events.append(answer)

    def wait_event(self, method, timeout=30):
        deadline = time.time() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            self.events.append(self._read_message(deadline))

    def attach_page(self):
        targets = self.send("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.send("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(domain + ".enable")

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError("evaluation failed: " + expression)
        return result["result"].get("value")

    def open(self, url):
        self.events = []
        self.send("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired")

    def wait_for(self, expression, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        return None

    def problems(self):
        """Console errors, uncaught exceptions and failed requests so far."""
        found = []
        for event in self.events:
            method, params = event["method"], event.get("params", {})
            if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                found.append("console.%s: %s" % (params["type"], [a.get("value", a.get("description")) for a in params.get("args", [])]))
            elif method == "Runtime.exceptionThrown":
                found.append("exception: " + json.dumps(params.get("exceptionDetails", {}))[:400])
            elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                found.append("log: %s %s" % (params["entry"].get("text"), params["entry"].get("url", "")))
            elif method == "Network.loadingFailed":
                found.append("request failed: %s" % params.get("errorText"))
        return found

    def canvas_screenshot(self):
        rect = self.evaluate("(function(){var r=document.getElementById('cv').getBoundingClientRect();"
                             "return [r.left+window.scrollX, r.top+window.scrollY, r.width, r.height];})()")
        clip = {"x": rect[0], "y": rect[1], "width": rect[2], "height": rect[3], "scale": 0.5}
        shot = self.send("Page.captureScreenshot", {"format": "png", "clip": clip, "captureBeyondViewport": True})
        return base64.b64decode(shot["data"])


# ---------------------------------------------------------------- server
class QuietHandler(http.server.SimpleHTTPRequestHandler):
    requests = []

    def log_message(self, fmt, *args):
        QuietHandler.requests.append(fmt % args)


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)  # a free port
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    return server


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    writer, chromium, work = sys.argv[1:]
    if shutil.which(chromium) is None:
        fail("no Chromium at " + chromium + " (Debian package chromium, installed by kalvora.sh)")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    scene = os.path.join(work, "scene")
    written = subprocess.run([writer, scene], capture_output=True, text=True, timeout=60)
    if written.returncode != 0:
        fail("the scene writer failed: " + written.stdout + written.stderr)
    for name in SCENE_FILES:
        if not os.path.isfile(os.path.join(scene, name)):
            fail("the scene lacks " + name)
    num_faces = sum(1 for line in open(os.path.join(scene, "3d.obj")) if line.startswith("f "))

    server = serve(scene)
    browser = Browser(chromium, tempfile.mkdtemp(prefix="profile_", dir=work))
    try:
        browser.attach_page()
        # Served: the page loads everything, draws the mesh, reports nothing.
        url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        browser.open(url)
        faces = browser.wait_for("window.viewer && viewer.mesh && viewer.mesh.faces.length")
        if faces != num_faces:
            fail("the viewer holds %s triangles, the scene %d" % (faces, num_faces))
        time.sleep(0.5)  # let late errors arrive
        browser.send("Runtime.evaluate", {"expression": "0"})
        problems = browser.problems()
        if problems:
            fail("served page reported:\n  " + "\n  ".join(problems))
        message = browser.evaluate("viewer.message")
        if message:
            fail("served page shows the message: " + message)
        share = mesh_pixel_share(browser.canvas_screenshot())
        print("served: %d triangles, mesh on %.1f%% of the canvas" % (faces, 100 * share))
        if share < 0.03:
            fail("the screenshot shows no mesh (%.2f%% of the canvas in the model colour)" % (100 * share))

        # From disk: the mesh cannot load; the hint says why, nothing is drawn.
        browser.open("file://" + os.path.abspath(os.path.join(scene, "index.html")))
        message = browser.wait_for("window.viewer && viewer.message")
        if message != HINT:
            fail("page opened from disk shows %r, not the hint" % message)
        share = mesh_pixel_share(browser.canvas_screenshot())
        if share > 0.001:
            fail("page opened from disk draws a mesh (%.2f%%)" % (100 * share))
        print("from disk: " + message)
    finally:
        browser.close()
        server.shutdown()
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
