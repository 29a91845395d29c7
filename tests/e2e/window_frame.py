#!/usr/bin/python3
"""The program's window stands where it asks to stand, under a window manager.

On a private X display with openbox, a window manager that honours window
gravity, the frame of the program's window (title bar included) must have
its top-left corner at (236, 131) on the screen, and the client area must lie
inside the frame, below its title bar. The frame is the top-level window the
window manager put the program's window into.

Usage: window_frame.py [path/to/Tarvenka]
Exit status: 0 passed, 1 failed, also when a tool is missing (tools/install-deps installs them all).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xharness import Display, Failure, die_with_parent, missing, start_window_manager, stop, wait

FRAME_ORIGIN = (236, 131)
SHOT = "/tmp/e2e_window_frame.png"
TOOLS = ("Xvfb", "xdotool", "openbox", "xwininfo", "xprop", "import")


def xwininfo(display, *args):
    done = subprocess.run(["xwininfo", *args], env=display.env, capture_output=True, text=True, timeout=10)
    if done.returncode != 0:
        raise Failure(f"xwininfo {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def frame_of(display, window):
    """The top-level window that holds the window: its frame once a window manager has put it in one."""
    while True:
        tree = xwininfo(display, "-tree", "-id", str(window))
        root = int(re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1), 16)
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
        if parent == root:
            return window
        window = parent


def geometry(display, window):
    """Left, top, width and height of the window on the screen, its border included."""
    info = xwininfo(display, "-id", str(window))
    fields = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Border width")
    x, y, w, h, border = (int(re.search(rf"{field}:\s*(-?\d+)", info).group(1)) for field in fields)
    return x - border, y - border, w + 2 * border, h + 2 * border


def check_place(display, program):
    def alive(what):
        if program.poll() is not None:
            raise Failure(f"the program ended (exit code {program.returncode}) while waiting for {what}")

    def main_window():
        return next((w for w in display.windows(program.pid) if display.window_name(w) == "Tarvenka"), None)

    client = wait(main_window, "the program's window", guard=alive)
    frame = wait(lambda: (lambda f: f if f != client else None)(frame_of(display, client)),
                 "the window manager to frame the program's window", guard=alive)
    placed = None

    def at_origin():
        nonlocal placed
        placed = geometry(display, frame), geometry(display, client)
        return placed[0][:2] == FRAME_ORIGIN

    try:
        wait(at_origin, f"the frame at {FRAME_ORIGIN}", guard=alive)
    except Failure:
        raise Failure(f"the frame {describe(placed[0])} does not start at {FRAME_ORIGIN}; "
                      f"the client area is {describe(placed[1])}") from None
    (fx, fy, fw, fh), (cx, cy, cw, ch) = placed
    if not (fx <= cx and cx + cw <= fx + fw and fy < cy and cy + ch <= fy + fh):
        raise Failure(f"the client area {describe(placed[1])} is not inside the frame {describe(placed[0])} "
                      f"below its title bar")
    print(f"frame {describe(placed[0])}, client area {describe(placed[1])}")


def describe(box):
    x, y, w, h = box
    return f"at ({x}, {y}), {w} x {h}"


def main():
    absent = missing(TOOLS)
    if absent:
        print(f"FAIL: not installed: {', '.join(absent)} (tools/install-deps installs them)")
        return 1
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "debug", "Tarvenka")
    if not os.access(binary, os.X_OK):
        print(f"FAIL: program not found: {binary}")
        return 1
    tmp = tempfile.mkdtemp(prefix="tarvenka_frame_")
    display = wm = program = None
    try:
        display = Display(tmp)
        wm = start_window_manager(display, tmp)
        env = dict(display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=tmp)
        with open(os.path.join(tmp, "program.out"), "w") as out:
            program = subprocess.Popen([os.path.abspath(binary)], env=env, stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT, cwd=tmp, preexec_fn=die_with_parent)
        check_place(display, program)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print(f"FAIL: {error}")
        return 1
    finally:
        if display:
            display.save_png(SHOT, options=["-crop", "800x680+0+0"])
            print(f"screen: {SHOT}")
        for proc in (program, wm):
            if proc:
                stop(proc)
        if display:
            display.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"PASS: the window's frame stands at {FRAME_ORIGIN}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
