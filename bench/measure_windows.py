#!/usr/bin/python3
"""Measures the Windows game under Wine against the Win32 floor program
(bench/floor/FloorWin32.cpp) and the same floor with the game's manifest
(common controls 6, bench/windows/StyledFloor.rc): start-up to the window
mapped, and the peak working set, in a fresh Wine prefix on a private Xvfb;
also the sizes of the programs and of the packages.

Usage: measure_windows.py BUILD_DIR OUT.json [--runs N]

Start-up: from just before `wine PROGRAM.exe` is spawned to the MapNotify of
its top-level window, seen by an X client that listens on the root window
(no polling). One wineserver is kept alive (`wineserver -p`) with Wine's own
services, so that Wine's start costs both programs the same, as a running
desktop does on Windows. Peak working set: PeakWorkingSetSize from
GetProcessMemoryInfo, read by bench/windows/PeakWorkingSet.cpp once the
program shows its window and has settled: its threads (/proc schedstat) used
no processor time for QUIET_MS. That processor time is taken too, and the
VmHWM of the program's process just before, since that is what Wine reports
as the peak working set.
The programs take turns, the first of each round alternating.
"""

import ctypes
import glob
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from xharness import Display, libx11, stop
from measure import cpu_ns

QUIET_MS = 300

WINE_FONTS = "/usr/share/wine/fonts"


def fresh_prefix(env):
    """Makes the Wine prefix that env names, with Wine's own fonts in it."""
    subprocess.run(["wineboot", "-i"], env=env, check=True, capture_output=True, timeout=300)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)
    # Wine on Debian looks for its own fonts in a path that does not exist.
    fonts = os.path.join(env["WINEPREFIX"], "drive_c", "windows", "Fonts")
    for font in glob.glob(os.path.join(WINE_FONTS, "*")):
        shutil.copy(font, fonts)


TIMEOUT_S = 60.0


class MapWatcher:
    """Top-level windows mapped on the display, with the time each was seen.
    Wine makes input-only windows, so nothing here asks for their drawing."""

    SubstructureNotifyMask = 1 << 19
    MapNotify = 19

    def __init__(self, display):
        x = self.x11 = libx11()
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        x.XSelectInput(self.dpy, x.XDefaultRootWindow(self.dpy), self.SubstructureNotifyMask)
        x.XSync(self.dpy, 0)
        self.fd = x.XConnectionNumber(self.dpy)
        self.event = (ctypes.c_ulong * 24)()
        self.mapped = []

    def drain(self):
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, self.event)
        self.mapped.clear()

    def wait_map(self, timeout=TIMEOUT_S):
        """The next top-level window mapped (not override-redirect): (window, time in ns)."""
        deadline = time.monotonic() + timeout
        while not self.mapped:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("no window was mapped")
            if not self.x11.XPending(self.dpy):
                select.select([self.fd], [], [], left)
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, self.event)
                t = time.monotonic_ns()
                if (self.event[0] & 0xFFFFFFFF) == self.MapNotify and (self.event[6] & 0xFFFFFFFF) == 0:
                    self.mapped.append((self.event[5], t))
        return self.mapped.pop(0)


def windows_path(path):
    # Wine's drive Z: is the Unix root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def process_of(prefix, program):
    """The pid of the process that runs the Windows path program in prefix."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"WINEPREFIX={prefix}".encode() not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if f.read().split(b"\0")[0].strip() == program.encode():
                    return int(pid)
        except OSError:
            continue
    raise RuntimeError(f"no process runs {program}")


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for {pid}")


def one_start(exe, env, watcher, display):
    watcher.drain()
    t0 = time.monotonic_ns()
    proc = subprocess.Popen(["wine", exe], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        window, t_map = watcher.wait_map()
        name = display.window_name(window)
        if name != "Tarvenka":
            raise RuntimeError(f"{exe} mapped a window named {name!r} first")
        return (t_map - t0) / 1e6
    finally:
        stop(proc)
        # The next start finds the display and the server as this one did.
        time.sleep(0.5)


def settle(pid, timeout=TIMEOUT_S):
    """Waits until the process has used no processor time for QUIET_MS (all
    its threads, from /proc); returns that time in ms."""
    last, changed = -1, time.monotonic()
    deadline = changed + timeout
    while time.monotonic() < deadline:
        now = cpu_ns(pid)
        if now != last:
            last, changed = now, time.monotonic()
        elif time.monotonic() - changed >= QUIET_MS / 1000:
            return now / 1e6
        time.sleep(0.01)
    raise RuntimeError(f"process {pid} still busy after {timeout:.0f} s")


def one_peak(exe, helper, env):
    program = windows_path(exe)
    proc = subprocess.Popen(["wine", helper, program], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    try:
        if proc.stdout.readline().strip() != "shown":
            raise RuntimeError(f"the working-set helper gave up: {proc.stderr.read().strip()}")
        pid = process_of(env["WINEPREFIX"], program)
        figures = {"cpu_ms": settle(pid), "vm_hwm_kb": vm_hwm_kb(pid)}
        proc.stdin.write("\n")
        proc.stdin.flush()
        for _ in range(2):
            key, value = proc.stdout.readline().split()
            figures[key] = int(value)
        proc.wait(timeout=TIMEOUT_S)
        return figures
    finally:
        stop(proc)
        time.sleep(0.5)


def sizes(build):
    found = {
        "Tarvenka.exe": os.path.join(build, "Tarvenka.exe"),
        "tarvenka-bot.exe": os.path.join(build, "bot", "tarvenka-bot.exe"),
        "tarvenka_floor_win32.exe": os.path.join(build, "tarvenka_floor_win32.exe"),
    }
    for kind, pattern in (("installer", "tarvenka-*-win64.exe"), ("zip", "tarvenka-*-win64.zip")):
        matches = glob.glob(os.path.join(build, pattern))
        if len(matches) != 1:
            raise RuntimeError(f"expected one {pattern} in {build}, found {matches}")
        found[kind] = matches[0]
    return {name: {"file": os.path.basename(path), "bytes": os.path.getsize(path)} for name, path in found.items()}


def main():
    args = sys.argv[1:]
    build, out = args[0], args[1]
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 15
    programs = {
        "floor": os.path.join(build, "tarvenka_floor_win32.exe"),
        "styled_floor": os.path.join(build, "tarvenka_floor_win32_styled.exe"),
        "program": os.path.join(build, "Tarvenka.exe"),
    }
    helper = os.path.join(build, "tarvenka_peak_working_set.exe")
    wine = subprocess.check_output(["wine", "--version"], text=True, stderr=subprocess.DEVNULL).strip()
    result = {"sizes": sizes(build), "runs": runs, "wine": wine}

    tmp = tempfile.mkdtemp(prefix="tarvenka_bench_windows_")
    display = Display(tmp)
    env = dict(os.environ, DISPLAY=display.name, WINEPREFIX=os.path.join(tmp, "prefix"), WINEDEBUG="-all")
    try:
        fresh_prefix(env)
        subprocess.run(["wineserver", "-p"], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        watcher = MapWatcher(display.name)
        # Once each unmeasured: Wine's first run of a program fills its caches.
        for exe in programs.values():
            one_start(exe, env, watcher, display)
            one_peak(exe, helper, env)

        result["load_before"] = open("/proc/loadavg").read().split()[:3]
        print(f"start-up and peak working set: {runs} runs each of the two floors and the program under "
              f"{result['wine']} on {display.name}", flush=True)
        startup = {name: [] for name in programs}
        peak = {name: [] for name in programs}
        for run in range(runs):
            order = list(programs.items())
            if run % 2:
                order.reverse()
            for name, exe in order:
                startup[name].append(one_start(exe, env, watcher, display))
            for name, exe in order:
                peak[name].append(one_peak(exe, helper, env))
        result["startup_ms"] = startup
        result["peak"] = peak
        result["load_after"] = open("/proc/loadavg").read().split()[:3]
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        display.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    with open(out, "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
