"""What the end-to-end tests share: two real programs on a private X display,
joined through a recording relay, the set-up they both play, and the report
of a failure.
"""

import fcntl
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xharness import (BUTTON_CLIENT, BUTTON_SERVER, COUNTER_LEFT, COUNTER_TOP, EDIT_IP, EDIT_PORT, SETUP_ORDER,
                      TIMEOUT, Display, Failure, cell_corner, die_with_parent, free_port, missing, stop, wait)

SKIP = 77
SERVER_ORIGIN = (0, 0)
CLIENT_ORIGIN = (640, 0)


# ---------------------------------------------------------------- the set-up


def placement(cells):
    """Which piece lands on which cell when the cells are clicked in this order."""
    assert len(cells) == 40 and len(set(cells)) == 40
    return {cell: SETUP_ORDER[i] for i, cell in enumerate(cells)}


def row(r, columns):
    return [(r, c) for c in columns]


# The flag first, at (8,0); the first miner to (8,9), the general to (8,8).
SERVER_CLICKS = (
    [(8, 0)] + row(11, range(8)) + [(11, 8)] + [(8, 9)] + row(10, range(5)) + row(10, range(5, 10))
    + row(9, range(3)) + row(9, range(3, 8)) + [(9, 8), (9, 9), (8, 1), (8, 2)] + row(8, range(3, 6))
    + [(8, 6), (8, 7), (8, 8), (11, 9)]
)
# Scouts at (3,0) and (3,9).
CLIENT_CLICKS = (
    [(0, 0)] + row(0, range(1, 9)) + [(0, 9)] + row(1, range(6)) + [(3, 0), (3, 9)] + row(2, range(6))
    + row(1, range(6, 10)) + [(2, 6)] + row(2, range(7, 10)) + [(3, 1)] + row(3, range(2, 5))
    + [(3, 5), (3, 6), (3, 7), (3, 8)]
)
SERVER_PIECES = placement(SERVER_CLICKS)
CLIENT_PIECES = placement(CLIENT_CLICKS)
assert all(r >= 8 for r, _ in SERVER_CLICKS) and all(r <= 3 for r, _ in CLIENT_CLICKS)
assert SERVER_PIECES[(8, 0)] == "V" and SERVER_PIECES[(8, 9)] == "2" and SERVER_PIECES[(8, 8)] == "8"
assert CLIENT_PIECES[(3, 0)] == "3" and CLIENT_PIECES[(3, 9)] == "3"


# ---------------------------------------------------------------- the wire


def split_messages(stream):
    """Cuts a recorded stream into messages by the length its first byte implies."""
    lengths = {ord("p"): 6, ord("r"): 7, ord("B"): 5, ord("S"): 1}
    messages, i = [], 0
    while i < len(stream):
        length = lengths.get(stream[i], 120)
        if i + length > len(stream):
            break
        messages.append(bytes(stream[i:i + length]))
        i += length
    return messages, bytes(stream[i:])


def describe(message):
    """A readable form of a message: a board row by row, a piece with the opponent bit marked by '*'."""
    if len(message) != 120:
        return "bytes " + message.hex(" ")

    def cell(b):
        if b == 0x20:
            return " ."
        symbol = chr(b & 0x7F)
        if not (symbol.isdigit() or symbol in "MV"):
            return f"{b:02x}"
        return ("*" if b & 0x80 else " ") + symbol

    rows = ["".join(cell(b) for b in message[r * 10:r * 10 + 10]) for r in range(12)]
    return "board [" + " |".join(rows) + " ]"


class Relay:
    """Passes one connection through unchanged and records both directions.

    An end is passed on the way it came, an orderly close as an orderly close
    and a reset as a reset, so that each program sees what a direct
    connection would show it.
    """

    def __init__(self, server_port):
        self.server_port = server_port
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.streams = {"c2s": bytearray(), "s2c": bytearray()}
        # How each direction ended: None while open, "closed" or "reset".
        self.ended = {"c2s": None, "s2c": None}
        self.towards = {}
        self.connections = 0
        self.error = None
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        try:
            client, _ = self.listener.accept()
        except OSError:
            return
        try:
            server = socket.create_connection(("127.0.0.1", self.server_port), timeout=10)
            server.settimeout(None)
        except OSError as error:
            self.error = f"cannot reach the server program on port {self.server_port}: {error}"
            client.close()
            return
        with self.lock:
            self.connections += 1
            self.towards = {"c2s": server, "s2c": client}
        threading.Thread(target=self._pump, args=(client, server), daemon=True).start()
        # A second connection would be a fault of the client program.
        try:
            extra, _ = self.listener.accept()
            with self.lock:
                self.connections += 1
            extra.close()
        except OSError:
            pass

    def _pump(self, client, server):
        # One thread for both directions: a socket is closed only while no
        # other thread waits on it, so a reset goes out at once.
        other = {client: server, server: client}
        direction = {client: "c2s", server: "s2c"}
        reading = [client, server]
        try:
            while reading:
                for source in select.select(reading, [], [])[0]:
                    try:
                        chunk = source.recv(65536)
                    except ConnectionResetError:
                        self._ended(direction[source], "reset")
                        reset(other[source])
                        source.close()
                        return
                    if not chunk:
                        self._ended(direction[source], "closed")
                        reading.remove(source)
                        shut_down(other[source])
                        continue
                    with self.lock:
                        self.streams[direction[source]] += chunk
                    try:
                        other[source].sendall(chunk)
                    except OSError:
                        pass  # That end is seen when it is read.
        except (OSError, ValueError):
            pass  # The relay was closed.

    def _ended(self, direction, how):
        with self.lock:
            self.ended[direction] = how

    def messages(self, direction):
        with self.lock:
            return split_messages(self.streams[direction])

    def delivered(self, direction):
        """Whether every byte of the direction has been acknowledged by the receiver's system."""
        with self.lock:
            target = self.towards.get(direction)
        unacknowledged = fcntl.ioctl(target, termios.TIOCOUTQ, struct.pack("i", 0))
        return struct.unpack("i", unacknowledged)[0] == 0

    def close(self):
        with self.lock:
            sockets = [self.listener] + list(self.towards.values())
        for s in sockets:
            try:
                s.close()
            except OSError:
                pass


def reset(sock):
    # Closing with a zero linger time sends a reset instead of an orderly end.
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


def shut_down(sock):
    try:
        sock.shutdown(socket.SHUT_WR)
    except OSError:
        pass


# ---------------------------------------------------------------- harness


class Harness:
    def __init__(self, kinds):
        # Which program plays which side: {"server": kind, "client": kind}.
        self.kinds = kinds
        self.step = "start"
        self.started = time.monotonic()
        self.tmp = tempfile.mkdtemp(prefix="tarvenka_e2e_")
        self.display = None
        self.relay = None
        self.programs = {}

    def log(self, text):
        print(f"[{time.monotonic() - self.started:6.1f}s] {text}", flush=True)

    def begin(self, step):
        self.step = step
        self.log(f"step: {step}")

    def wait(self, condition, what, timeout=TIMEOUT, interval=0.1):
        return wait(condition, what, timeout, interval, guard=self.still_going)

    def still_going(self, what):
        for name, program in self.programs.items():
            if program.proc.poll() is not None and not program.may_exit:
                raise Failure(f"the {name} program ended (exit code {program.proc.returncode}) "
                              f"while waiting for {what}")
        if self.relay and self.relay.error:
            raise Failure(f"relay: {self.relay.error} (while waiting for {what})")

    def start_display(self):
        self.display = Display(self.tmp)
        self.log(f"Xvfb answers on {self.display.name}")

    def grab(self):
        return self.display.grab()

    def save_screen(self, path, crop=None):
        self.display.save_png(path, options=["-crop", crop] if crop else [])

    def window_name(self, window):
        return self.display.window_name(window)

    # -- programs

    def start_program(self, name):
        kind = self.kinds[name]
        program = Program(name, kind.command(), kind.environment(self, name), self.tmp)
        self.programs[name] = program
        self.log(f"{name} program started, pid {program.proc.pid}")
        return program

    def find_main_window(self, program, origin):
        def found():
            for window in self.display.windows(program.proc.pid):
                if (self.window_name(window) or "").startswith("Tarvenka"):
                    return window
            return None

        program.main = self.wait(found, f"the {program.name} program's main window")
        self.display.move(program.main, origin, guard=self.still_going)
        program.origin = origin
        self.log(f"{program.name} main window {program.main} at {origin}")

    def click(self, program, point):
        self.display.click(program.main, point)

    def click_cells(self, program, cells):
        self.display.click_cells(program.main, cells)

    def type_into(self, program, field, text):
        self.display.type_into(program.main, field, text)

    def boxes(self, program):
        return [w for w in self.display.windows(program.proc.pid) if w != program.main]

    def wait_box(self, program, what):
        known = set(program.seen_boxes)

        def new_box():
            fresh = [w for w in self.boxes(program) if w not in known]
            return fresh[-1] if fresh else None

        box = self.wait(new_box, f"the {program.name}'s message box {what!r}")
        program.seen_boxes.append(box)
        self.log(f"{program.name}: message box {box} ({what})")
        return box

    def close_box(self, program, box):
        try:
            self.display.close_box(program.proc.pid, box, click_first=self.kinds[program.name].click_to_focus)
        except Failure as failure:
            raise Failure(f"the {program.name}'s {failure}") from None

    # -- screen content

    def cell_state(self, shot, program, r, c):
        x, y = cell_corner(r, c)
        x, y = program.origin[0] + x, program.origin[1] + y
        return shot.nearest(x + 2, y + 2), shot.ink(x + 1, y + 1, 28, 28)

    def counter_glyph(self, shot, program, symbol):
        return shot.ink(program.origin[0] + COUNTER_LEFT, program.origin[1] + COUNTER_TOP[symbol], 20, 16,
                        threshold=384)

    def cleanup(self):
        if self.relay:
            self.relay.close()
        for program in self.programs.values():
            stop(program.proc)
        for kind in self.kinds.values():
            kind.end()
        if self.display:
            self.display.stop()


class Linux:
    """The program built for this system, run as it is."""

    # Its windows take the keyboard when given the X focus.
    click_to_focus = False

    def __init__(self, path):
        self.path = os.path.abspath(path)

    def absent(self):
        return None if os.access(self.path, os.X_OK) else f"program not found: {self.path}"

    def command(self):
        return [self.path, "--no-port-mapping"]

    def environment(self, h, name):
        runtime = os.path.join(h.tmp, f"runtime_{name}")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        return dict(h.display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)

    def end(self):
        pass


class Program:
    def __init__(self, name, command, env, tmp):
        self.name = name
        self.out_path = os.path.join(tmp, f"{name}.out")
        with open(self.out_path, "w") as out:
            self.proc = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT,
                                         stdin=subprocess.DEVNULL, cwd=tmp, preexec_fn=die_with_parent)
        self.main = None
        self.origin = None
        self.seen_boxes = []
        self.may_exit = False

    def output(self):
        with open(self.out_path, errors="replace") as out:
            return out.read()


# ---------------------------------------------------------------- steps


def connect(h):
    """Starts the display, the relay and both programs, and connects the client to the server through the relay."""
    server_port = free_port()

    h.begin("1. own X display")
    h.start_display()

    h.begin("2. recording relay")
    h.relay = Relay(server_port)
    h.log(f"relay 127.0.0.1:{h.relay.port} -> server port {server_port}")

    h.begin("3. start both programs and connect them")
    server = h.start_program("server")
    client = h.start_program("client")
    h.find_main_window(server, SERVER_ORIGIN)
    h.find_main_window(client, CLIENT_ORIGIN)

    h.type_into(server, EDIT_PORT, str(server_port))
    h.click(server, BUTTON_SERVER)
    h.close_box(server, h.wait_box(server, f"Vytvoren server na portu {server_port}"))
    h.wait(lambda: h.window_name(server.main) == "Tarvenka - Server", "the server's caption 'Tarvenka - Server'")

    h.type_into(client, EDIT_PORT, str(h.relay.port))
    h.type_into(client, EDIT_IP, "127.0.0.1")
    h.click(client, BUTTON_CLIENT)
    client_box = h.wait_box(client, f"Pripojeno k serveru 127.0.0.1:{h.relay.port}")
    h.wait(lambda: h.relay.connections >= 1, "the client program's connection to the relay")
    server_box = h.wait_box(server, "Pripojil se klient ...(127.0.0.1)")
    h.close_box(client, client_box)
    h.close_box(server, server_box)
    h.wait(lambda: h.window_name(client.main) == "Tarvenka - Klient", "the client's caption 'Tarvenka - Klient'")
    return server, client


def wait_messages(h, direction, count, what):
    """Waits until the relay has passed at least count whole messages in one direction; gives them."""
    sender = "client" if direction == "c2s" else "server"
    return h.wait(lambda: (lambda m: m if len(m) >= count else None)(h.relay.messages(direction)[0]),
                  f"{what} from the {sender} on the wire")


def wait_cells(h, program, cells, what):
    """Waits until every (r, c, has_piece, background or None) holds on a program's screen."""

    def holds():
        shot = h.grab()
        for r, c, occupied, background in cells:
            bg, ink = h.cell_state(shot, program, r, c)
            if bool(ink) != occupied or (background and bg != background):
                return None
        return shot

    return h.wait(holds, f"{what} on the {program.name}'s screen", interval=0.2)


# ---------------------------------------------------------------- running a test


def main(name, run, args, passed, tools=()):
    """Runs run(h) with the Linux program that args names, else the debug build's, on both sides."""
    binary = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "debug", "Tarvenka")
    program = Linux(binary)
    return play(name, run, {"server": program, "client": program}, passed, tools)


def play(name, run, kinds, passed, tools=()):
    """Runs run(h) with kinds[side] playing each side; the exit status tells the test runner."""
    absent = missing(("Xvfb", "xdotool"))
    if absent:
        print(f"SKIP: {', '.join(absent)} not installed")
        return SKIP
    for problem in filter(None, (kind.absent() for kind in kinds.values())):
        print(f"FAIL: {problem}")
        return 1
    absent = missing(("import",) + tuple(tools))
    if absent:
        print(f"FAIL: {', '.join(absent)} needed for the screen checks, not installed")
        return 1

    def stopped(signum, _frame):
        raise Failure(f"stopped by signal {signum}")

    # A time-out of the test runner still cleans up.
    signal.signal(signal.SIGTERM, stopped)
    h = Harness(kinds)
    try:
        run(h)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        report(h, error, f"/tmp/e2e_{name}_failure.png")
        return 1
    finally:
        h.cleanup()
        shutil.rmtree(h.tmp, ignore_errors=True)
    print(f"PASS: {passed}")
    return 0


def report(h, error, shot):
    print(f"FAIL in step '{h.step}': {error}", flush=True)
    if h.display:
        h.save_screen(shot)
        print(f"screen at the failure: {shot}")
    if h.relay:
        for direction in ("c2s", "s2c"):
            messages, rest = h.relay.messages(direction)
            print(f"recorded {direction}: " + "; ".join(describe(m) for m in messages)
                  + (f"; incomplete {rest.hex(' ')}" if rest else ""))
    for program in h.programs.values():
        print(f"--- {program.name} output (exit code {program.proc.poll()}):\n{program.output()}")
