#!/usr/bin/python3
"""Measures the real program from outside: start-up and peak memory against
the floor program, click to wire with a real peer over loopback, and the
cost of idling, under Xvfb (and start-up also offscreen).

Usage: measure.py BUILD_DIR OUT.json [--runs N] [--idle SECONDS] [--moves N]

Start-up, Xvfb: from just before the process is spawned to the MapNotify of
its first top-level window, seen by an X client that listens on the root
window (no polling). Offscreen has no window system to watch: the end of
start-up is taken as the moment the process has gone to sleep for good (the
summed on-CPU time of all its threads from /proc/PID/task/*/schedstat stops
growing for QUIET_MS while its main thread sleeps), which is after the window
was shown and first painted. Under Xvfb both are taken, as a check of the
offscreen method. Peak memory: VmHWM of /proc/PID/status once idle.
"""

import ctypes
import json
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from xharness import BUTTON_SERVER, EDIT_PORT, SETUP_ORDER, Display, cell_centre, free_port, libx11, missing, stop

QUIET_MS = 300
SAMPLE_S = 0.001


def now_ns():
    return time.monotonic_ns()


# ---------------------------------------------------------------- /proc


def task_ids(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return []


def cpu_ns(pid):
    """On-CPU time of all threads, in nanoseconds."""
    total = 0
    for tid in task_ids(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError, ValueError):
            pass
    return total


def main_state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return "X"


def utime_stime_s(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_field(pid, name, tid=None):
    path = f"/proc/{pid}/task/{tid}/status" if tid else f"/proc/{pid}/status"
    with open(path) as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def switches(pid):
    """Voluntary and involuntary context switches summed over all threads, per thread name."""
    per_thread = {}
    for tid in task_ids(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            v = status_field(pid, "voluntary_ctxt_switches", tid)
            n = status_field(pid, "nonvoluntary_ctxt_switches", tid)
        except FileNotFoundError:
            continue
        per_thread[f"{name}/{tid}"] = (v, n)
    return per_thread


def wait_idle(proc, timeout=30.0):
    """Polls until the process has stopped using CPU for QUIET_MS; returns the
    time at which its CPU time reached its final value."""
    pid = proc.pid
    last_cpu, last_change = -1, now_ns()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise RuntimeError(f"process {pid} ended with {proc.returncode}")
        t = now_ns()
        cpu = cpu_ns(pid)
        if cpu != last_cpu:
            last_cpu, last_change = cpu, t
        elif main_state(pid) == "S" and t - last_change >= QUIET_MS * 1_000_000:
            return last_change
        time.sleep(SAMPLE_S)
    raise RuntimeError(f"process {pid} did not go idle within {timeout}s")


# ---------------------------------------------------------------- X11


class XDisplay:
    """A client of the X server that sees top-level windows being created,
    mapped and first drawn into (DAMAGE), and sends input through XTEST."""

    SubstructureNotifyMask = 1 << 19
    CreateNotify = 16
    MapNotify = 19
    DamageReportNonEmpty = 3

    def __init__(self, display):
        self.x11 = libx11()
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xdamage = ctypes.CDLL("libXdamage.so.1")
        x = self.x11
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                       ctypes.POINTER(ctypes.c_int)]
        self.xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xdamage.XDamageCreate.restype = ctypes.c_ulong
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.xdamage.XDamageQueryExtension(self.dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.DamageNotify = event_base.value
        self.root = x.XDefaultRootWindow(self.dpy)
        x.XSelectInput(self.dpy, self.root, self.SubstructureNotifyMask)
        x.XSync(self.dpy, 0)
        self.fd = x.XConnectionNumber(self.dpy)
        self.event = (ctypes.c_ulong * 24)()
        self.mapped = []    # (window, time), in order
        self.drawn = {}     # window -> time of its first drawing

    def drain(self):
        self.pump(0)
        self.mapped.clear()
        # Window ids of clients that have gone are handed out again.
        self.drawn.clear()

    def pump(self, timeout):
        if not self.x11.XPending(self.dpy):
            select.select([self.fd], [], [], max(0.0, timeout))
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, self.event)
            t = now_ns()
            kind = self.event[0] & 0xFFFFFFFF
            if kind == self.CreateNotify:
                # Watched from birth, so that no drawing can slip by.
                self.xdamage.XDamageCreate(self.dpy, self.event[5], self.DamageReportNonEmpty)
                self.x11.XFlush(self.dpy)
            elif kind == self.MapNotify and (self.event[6] & 0xFFFFFFFF) == 0:
                self.mapped.append((self.event[5], t))
            elif kind == self.DamageNotify:
                self.drawn.setdefault(self.event[4], t)

    def wait_map(self, timeout=30.0):
        """The next top-level window mapped: (window, time in ns)."""
        deadline = time.monotonic() + timeout
        while not self.mapped:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("no window was mapped")
            self.pump(left)
        return self.mapped.pop(0)

    def wait_drawn(self, window, timeout=30.0):
        """When the window was first drawn into."""
        deadline = time.monotonic() + timeout
        while window not in self.drawn:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"window {window} was never drawn")
            self.pump(left)
        return self.drawn[window]

    def click(self, x, y):
        """Moves the pointer, then presses and releases the left button; returns
        the time just before the press was sent."""
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x11.XSync(self.dpy, 0)
        t = now_ns()
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x11.XFlush(self.dpy)
        return t


# ---------------------------------------------------------------- start-up


def one_start(binary, env, xdisplay):
    if xdisplay:
        xdisplay.drain()
    t0 = now_ns()
    proc = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        shown = {}
        if xdisplay:
            window, t_map = xdisplay.wait_map()
            t_drawn = xdisplay.wait_drawn(window)
            shown = {"mapped_ms": (t_map - t0) / 1e6, "drawn_ms": (t_drawn - t0) / 1e6}
        t_idle = wait_idle(proc)
        hwm = status_field(proc.pid, "VmHWM")
        return dict(shown, idle_ms=(t_idle - t0) / 1e6, cpu_ms=cpu_ns(proc.pid) / 1e6, hwm_kb=hwm)
    finally:
        stop(proc)


def startup(programs, runs, display, xdisplay, runtime):
    results = {}
    for platform in ("offscreen", "xcb"):
        env = dict(os.environ, QT_QPA_PLATFORM=platform, XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        if platform == "xcb":
            env["DISPLAY"] = display
        samples = {name: [] for name in programs}
        # Interleaved, so that a busy moment of the machine hits both alike.
        for _ in range(runs):
            for name, binary in programs.items():
                samples[name].append(one_start(binary, env, xdisplay if platform == "xcb" else None))
        results[platform] = samples
    return results


# ---------------------------------------------------------------- a game against a scripted peer


def recv_exactly(sock, count, timeout=5.0):
    sock.settimeout(timeout)
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise RuntimeError("the program closed the connection")
        data += chunk
    return data, now_ns()


def idle_cost(pid, seconds):
    before_cpu, before_ticks, before_sw = cpu_ns(pid), utime_stime_s(pid), switches(pid)
    time.sleep(seconds)
    after_cpu, after_ticks, after_sw = cpu_ns(pid), utime_stime_s(pid), switches(pid)
    wakeups = {}
    for thread, (v, n) in after_sw.items():
        v0, n0 = before_sw.get(thread, (0, 0))
        wakeups[thread] = (v - v0) + (n - n0)
    return {
        "seconds": seconds,
        "cpu_s": (after_cpu - before_cpu) / 1e9,
        "utime_stime_s": after_ticks - before_ticks,
        "switches": sum(wakeups.values()),
        "switches_per_thread": wakeups,
    }


def session(binary, references, display, xdisplay, runtime, idle_s, moves):
    env = dict(display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
    result = {}

    # The floor and the same window in plain Qt idle too, for comparison.
    for name, reference in references.items():
        xdisplay.drain()
        other = subprocess.Popen([reference], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            xdisplay.wait_map()
            wait_idle(other)
            result[f"idle_{name}"] = idle_cost(other.pid, idle_s)
        finally:
            stop(other)

    xdisplay.drain()
    proc = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    peer = None
    try:
        main, _ = xdisplay.wait_map()
        wait_idle(proc)
        result["idle_at_start"] = idle_cost(proc.pid, idle_s)

        ox, oy = display.origin(main)
        port = free_port()
        # The port field, then the Server button; each step answers a message box.
        display.type_into(main, EDIT_PORT, str(port))
        display.click(main, BUTTON_SERVER)
        box, _ = xdisplay.wait_map()
        display.close_box(proc.pid, box)
        deadline = time.monotonic() + 10
        while True:
            try:
                peer = socket.create_connection(("127.0.0.1", port), timeout=1)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        box, _ = xdisplay.wait_map()
        display.close_box(proc.pid, box)

        # The peer's setup board, then the server's forty setup clicks.
        client = bytearray(b" " * 120)
        for k in range(40):
            client[k] = ord(SETUP_ORDER[k])
        peer.sendall(bytes(client))
        time.sleep(0.2)
        display.click_cells(main, [(11 - k // 10, k % 10) for k in range(40)])
        board, _ = recv_exactly(peer, 120)

        # Moves: the piece at (8,0) to (7,0) and back. The selection goes out
        # first; the move follows a human pause later, and the time from its
        # press to the board's last byte at the peer is the figure.
        samples = []
        squares = [(8, 0), (7, 0)]
        for m in range(moves):
            source, target = squares[m % 2], squares[(m + 1) % 2]
            xdisplay.click(ox + cell_centre(*source)[0], oy + cell_centre(*source)[1])
            selection, _ = recv_exactly(peer, 5)
            if selection != bytes([0x42, source[0] // 10, source[0] % 10, source[1] // 10, source[1] % 10]):
                raise RuntimeError(f"unexpected selection {selection.hex()}")
            time.sleep(0.15)
            t0 = xdisplay.click(ox + cell_centre(*target)[0], oy + cell_centre(*target)[1])
            board, t1 = recv_exactly(peer, 120)
            samples.append((t1 - t0) / 1e6)
            if board[target[0] * 10 + target[1]] != ord("5"):
                raise RuntimeError("the board does not show the move")
            # The opponent answers with the board as it holds it: the turn comes back.
            reply = bytes(b if b == 0x20 else b ^ 0x80 for b in board)
            if m + 1 < moves:
                peer.sendall(reply)
                time.sleep(0.1)
        result["click_to_wire_ms"] = samples

        # Now the program waits for the opponent's move, which does not come.
        time.sleep(0.5)
        result["idle_waiting"] = idle_cost(proc.pid, idle_s)
        if proc.poll() is not None:
            raise RuntimeError("the program ended during the session")
    finally:
        if peer:
            peer.close()
        stop(proc)
    return result


def main():
    args = sys.argv[1:]
    build, out = args[0], args[1]
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 15
    idle_s = float(args[args.index("--idle") + 1]) if "--idle" in args else 30.0
    moves = int(args[args.index("--moves") + 1]) if "--moves" in args else 60
    programs = {
        "floor": os.path.join(build, "bench", "tarvenka_floor"),
        "same_window": os.path.join(build, "bench", "tarvenka_same_window"),
        "program": os.path.join(build, "Tarvenka"),
    }
    absent = missing(("Xvfb", "xdotool"))
    if absent:
        sys.exit(f"not installed: {', '.join(absent)}")
    tmp = tempfile.mkdtemp(prefix="tarvenka_bench_")
    runtime = os.path.join(tmp, "runtime")
    os.makedirs(runtime, mode=0o700)
    display = Display(tmp)
    try:
        xdisplay = XDisplay(display.name)
        result = {"load_before": open("/proc/loadavg").read().split()[:3]}
        print(f"start-up: {runs} runs each of the floor, the same window in plain Qt and the program, "
              f"offscreen and on {display.name}", flush=True)
        result["startup"] = startup(programs, runs, display.name, xdisplay, runtime)
        print(f"a game against a scripted peer; idling {idle_s:.0f} s four times", flush=True)
        references = {name: programs[name] for name in ("floor", "same_window")}
        result["session"] = session(programs["program"], references, display, xdisplay, runtime, idle_s, moves)
        result["load_after"] = open("/proc/loadavg").read().split()[:3]
    finally:
        display.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    with open(out, "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
