"""What the harnesses that drive the real program on X have in common.

A private X display, the program's windows, a player's clicks and keys,
what the screen shows, where the board and the controls are, a free port and
waiting with a time-out. tools/screenshot, the end-to-end tests and
bench/measure.py load it by path, so it stays free of anything of theirs.
"""

import ctypes
import os
import shutil
import signal
import socket
import subprocess
import time

TIMEOUT = 20.0
# How often a search of the windows is asked again when windows vanish during it.
SEARCH_TRIES = 10
DISPLAY_NUMBERS = range(100, 200)

# Client-area positions of the controls, as a player's mouse finds them.
BUTTON_SERVER = (32, 412)
BUTTON_CLIENT = (32, 444)
EDIT_PORT = (124, 418)
EDIT_IP = (136, 442)
COUNTER_LEFT = 456
COUNTER_TOP = {symbol: 64 + 24 * i for i, symbol in enumerate("987654321MV")}

# A point of a message box's client area away from its text and its button.
BOX_MARGIN = (3, 3)

# A cell's colours: land, a selected piece, a lake.
OLIVE, BLUE, MAROON = (128, 128, 0), (0, 0, 255), (128, 0, 0)

# The kinds in the order a player's forty setup clicks place them.
SETUP_ORDER = "VMMMMMMMM1222222333333334444455556667789"


def cell_corner(r, c):
    return 10 + 31 * c, 10 + 31 * r


def cell_centre(r, c):
    x, y = cell_corner(r, c)
    return x + 15, y + 15


class Failure(Exception):
    pass


def wait(condition, what, timeout=TIMEOUT, interval=0.1, guard=None):
    """Polls until condition gives a true value, and returns it; guard(what) may raise to give up early."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if guard:
            guard(what)
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f}s waiting for {what}")
        time.sleep(interval)


def free_port():
    # Free on every address, since that is where the server program listens.
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("", 0))
        return s.getsockname()[1]


def missing(tools):
    return [tool for tool in tools if not shutil.which(tool)]


def die_with_parent():
    # Runs in the child before exec: should the harness be killed outright, the
    # display and the programs go with it.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def stop(proc):
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=5)


def lock_owner(number):
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            return int(lock.read().strip())
    except (OSError, ValueError):
        return None


def libx11():
    """libX11 with the prototypes that the watchers of the root window call."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    return x


def start_window_manager(display, tmp):
    # Its own empty configuration folder: the packaged defaults, never a user's.
    env = dict(display.env, XDG_CONFIG_HOME=os.path.join(tmp, "config"), XDG_CACHE_HOME=os.path.join(tmp, "cache"))
    with open(os.path.join(tmp, "openbox.log"), "w") as log:
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL, stdout=log,
                              stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

    def ready():
        if wm.poll() is not None:
            raise Failure(f"openbox ended with exit code {wm.returncode}")
        done = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=display.env, capture_output=True,
                              text=True, timeout=10)
        return "window id" in done.stdout

    wait(ready, "openbox to manage the screen")
    return wm


class Display:
    """A private Xvfb, and what xdotool and ImageMagick do on it."""

    def __init__(self, log_dir):
        for number in DISPLAY_NUMBERS:
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            with open(os.path.join(log_dir, f"xvfb{number}.log"), "w") as log:
                self.proc = subprocess.Popen(
                    ["Xvfb", f":{number}", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                    stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
            self.name = f":{number}"
            self.env = dict(os.environ, DISPLAY=self.name)
            if self._answers(number):
                return
            # Taken by another server or too slow: try the next number.
            stop(self.proc)
        raise Failure(f"no free X display in :{DISPLAY_NUMBERS[0]}..:{DISPLAY_NUMBERS[-1]}")

    def _answers(self, number):
        deadline = time.monotonic() + TIMEOUT
        while self.proc.poll() is None and time.monotonic() < deadline:
            probe = subprocess.run(["xdotool", "getmouselocation"], env=self.env, capture_output=True, timeout=10)
            # The display answers and it is ours, not one started meanwhile by someone else.
            if probe.returncode == 0 and self.proc.poll() is None and lock_owner(number) == self.proc.pid:
                return True
            time.sleep(0.1)
        return False

    def stop(self):
        stop(self.proc)

    # -- windows

    def xdo(self, *args, timeout=15, check=True):
        """Runs xdotool; without check, a failure gives its result and a hang gives None."""
        try:
            done = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            if check:
                raise Failure(f"xdotool {' '.join(map(str, args))} did not return within {timeout}s")
            return None
        if check and done.returncode != 0:
            raise Failure(f"xdotool {' '.join(map(str, args))} failed: {done.stderr.strip()}")
        return done

    def windows(self, pid):
        """The process's visible windows, oldest first."""
        for _ in range(SEARCH_TRIES):
            done = self.xdo("search", "--onlyvisible", "--pid", pid, check=False)
            if done is None:
                return []
            # A window destroyed during the search, as happens while a box closes, ends it with an
            # X error and no answer: ask again.
            if "X Error" not in done.stderr:
                return [int(w) for w in done.stdout.split()] if done.returncode == 0 else []
        raise Failure(f"xdotool search --pid {pid} failed {SEARCH_TRIES} times: {done.stderr.strip()}")

    def window_name(self, window):
        done = self.xdo("getwindowname", window, check=False)
        return done.stdout.strip() if done and done.returncode == 0 else None

    def origin(self, window):
        """Where the window's client area is on the screen."""
        done = self.xdo("getwindowgeometry", "--shell", window, check=False)
        if not done or done.returncode != 0:
            return None
        values = dict(line.split("=", 1) for line in done.stdout.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def move(self, window, origin, guard=None):
        # Without a window manager the window goes exactly where it is told to.
        wait(lambda: self.xdo("windowmove", window, *origin, check=False) is not None
             and self.origin(window) == origin, f"window {window} at {origin}", guard=guard)

    # -- a player's input

    def click(self, window, point):
        self.xdo("mousemove", "--window", window, point[0], point[1], "click", "1")

    def click_cells(self, window, cells):
        # One xdotool run per batch keeps the clicks in order and quick.
        for start in range(0, len(cells), 10):
            args = []
            for r, c in cells[start:start + 10]:
                x, y = cell_centre(r, c)
                args += ["mousemove", "--window", window, x, y, "click", "1"]
            self.xdo(*args, timeout=30)

    def type_into(self, window, field, text):
        self.xdo("windowfocus", "--sync", window, timeout=10)
        self.click(window, field)
        self.xdo("key", "--clearmodifiers", "ctrl+a")
        self.xdo("type", "--delay", "30", text)

    def close_box(self, pid, box, click_first=False):
        """Closes a message box of the process with Return, its OK button being the default one.

        With click_first the player clicks the box's margin before each Return, as a Wine window
        needs: without a window manager nothing tells Wine that the X focus has moved, and only a
        click makes its box the active window again once a newer box over it has closed."""
        for _ in range(5):
            if box not in self.windows(pid):
                return
            # Focus goes to the box explicitly, whether or not a window manager would give it.
            if self.xdo("windowfocus", "--sync", box, timeout=10, check=False) is not None:
                if click_first:
                    self.click(box, BOX_MARGIN)
                self.xdo("key", "Return", check=False)
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline:
                if box not in self.windows(pid):
                    return
                time.sleep(0.1)
        raise Failure(f"message box {box} did not close on Return")

    # -- what the screen shows

    def grab(self, window="root"):
        done = subprocess.run(["import", "-silent", "-window", str(window), "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=30)
        if done.returncode != 0:
            raise Failure(f"screenshot failed: {done.stderr.decode(errors='replace').strip()}")
        return Shot(done.stdout)

    def save_png(self, path, window="root", options=()):
        subprocess.run(["import", "-silent", "-window", str(window), *options, path], env=self.env,
                       capture_output=True, check=True, timeout=30)

    def read_text(self, window):
        """The text a window shows, read off the screen as a person reads it.

        The window must be on top: the picture is taken from the screen."""
        picture = subprocess.run(["import", "-silent", "-window", str(window), "-colorspace", "Gray",
                                  "-resize", "400%", "png:-"], env=self.env, capture_output=True, timeout=30)
        if picture.returncode != 0:
            raise Failure(f"window {window} could not be captured: {picture.stderr.decode(errors='replace')}")
        # The program's text is a few lines at most: one block of text.
        done = subprocess.run(["tesseract", "stdin", "stdout", "--psm", "6"], input=picture.stdout,
                              capture_output=True, timeout=60)
        if done.returncode != 0:
            raise Failure(f"the text of window {window} could not be read: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode(errors="replace").strip()


class Shot:
    """A screenshot in binary PPM, read pixel by pixel."""

    def __init__(self, ppm):
        tokens, i = [], 0
        while len(tokens) < 4:
            while ppm[i:i + 1].isspace():
                i += 1
            if ppm[i:i + 1] == b"#":
                i = ppm.index(b"\n", i) + 1
                continue
            j = i
            while not ppm[j:j + 1].isspace():
                j += 1
            tokens.append(ppm[i:j])
            i = j
        if tokens[0] != b"P6" or tokens[3] != b"255":
            raise Failure(f"unexpected screenshot format {tokens!r}")
        self.width, self.height = int(tokens[1]), int(tokens[2])
        self.data = ppm[i + 1:]

    def pixel(self, x, y):
        k = (y * self.width + x) * 3
        return tuple(self.data[k:k + 3])

    def nearest(self, x, y, colours=(OLIVE, BLUE, MAROON)):
        """Which of the colours the pixel is closest to."""
        p = self.pixel(x, y)
        return min(colours, key=lambda ref: sum((a - b) ** 2 for a, b in zip(p, ref)))

    def ink(self, x, y, w, h, threshold=100):
        """The dark pixels of a rectangle, relative to its corner: a glyph's shape."""
        return frozenset((dx, dy) for dy in range(h) for dx in range(w) if sum(self.pixel(x + dx, y + dy)) < threshold)
