#!/usr/bin/python3
"""Two real Tarvenka processes play one whole game on a private X display.

The script starts its own Xvfb, a recording relay between the two programs and
the two programs themselves, and drives them only with real mouse and keyboard
input (xdotool). The game: both players set up, the server moves, the client's
scout takes a miner after a long move, the server moves again, and the
client's scout takes the server's flag after a long move. Every byte that
passes between the programs is compared with the bytes the rules demand; the
screens are sampled to see what each player is shown.

Usage: two_players.py [path/to/Tarvenka]
Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xharness import (BLUE, BUTTON_CLIENT, BUTTON_SERVER, COUNTER_LEFT, COUNTER_TOP, EDIT_IP, EDIT_PORT, OLIVE,
                      SETUP_ORDER, TIMEOUT, Display, Failure, cell_centre, cell_corner, die_with_parent, free_port,
                      missing, stop, wait)

SKIP = 77
MIDGAME_SHOT = "/tmp/e2e_midgame.png"
FAILURE_SHOT = "/tmp/e2e_failure.png"
SERVER_ORIGIN = (0, 0)
CLIENT_ORIGIN = (640, 0)

# ---------------------------------------------------------------- the game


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


class Position:
    """Both players' pieces; renders the board image as either player holds it."""

    def __init__(self):
        self.pieces = {}

    def add(self, owner, pieces):
        for cell, symbol in pieces.items():
            self.pieces[cell] = (owner, symbol)

    def move(self, source, target):
        assert target not in self.pieces
        self.pieces[target] = self.pieces.pop(source)

    def symbol(self, cell):
        return self.pieces[cell][1]

    def remove(self, cell):
        del self.pieces[cell]

    def image(self, holder):
        board = bytearray(b" " * 120)
        for (r, c), (owner, symbol) in self.pieces.items():
            board[r * 10 + c] = ord(symbol) | (0 if owner == holder else 0x80)
        return bytes(board)


def selection(r, c):
    return bytes([0x42, r // 10, r % 10, c // 10, c % 10])


def expected_wire():
    """The messages each side must send during the scripted game, in order."""
    server_alone, client_alone, game = Position(), Position(), Position()
    server_alone.add("S", SERVER_PIECES)
    client_alone.add("C", CLIENT_PIECES)
    game.add("S", SERVER_PIECES)
    game.add("C", CLIENT_PIECES)
    # The server completes its setup first, so its setup board carries only its own pieces.
    to_server = [client_alone.image("C")]
    to_client = [server_alone.image("S")]
    # Server: miner (8,9) -> (7,9).
    to_client.append(selection(8, 9))
    game.move((8, 9), (7, 9))
    to_client.append(game.image("S"))
    # Client: scout (3,9) -> (6,9), then attacks the miner at (7,9) and wins.
    to_server.append(selection(3, 9))
    game.move((3, 9), (6, 9))
    assert game.symbol((6, 9)) == "3" and game.symbol((7, 9)) == "2"
    game.remove((7, 9))
    to_server.append(game.image("C"))
    # Server: general (8,8) -> (7,8), next to no hidden piece.
    to_client.append(selection(8, 8))
    game.move((8, 8), (7, 8))
    to_client.append(game.image("S"))
    # Client: scout (3,0) -> (7,0), then attacks the flag at (8,0); the flag stays.
    to_server.append(selection(3, 0))
    game.move((3, 0), (7, 0))
    assert game.symbol((8, 0)) == "V"
    to_server.append(b"prohra")
    to_server.append(game.image("C"))
    return to_server, to_client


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


# ---------------------------------------------------------------- harness


class Harness:
    def __init__(self, binary):
        self.binary = binary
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
        runtime = os.path.join(self.tmp, f"runtime_{name}")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(self.display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
        program = Program(name, self.binary, env, self.tmp)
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
            self.display.close_box(program.proc.pid, box)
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
        if self.display:
            self.display.stop()


class Program:
    def __init__(self, name, binary, env, tmp):
        self.name = name
        self.out_path = os.path.join(tmp, f"{name}.out")
        with open(self.out_path, "w") as out:
            self.proc = subprocess.Popen([binary], env=env, stdout=out, stderr=subprocess.STDOUT,
                                         stdin=subprocess.DEVNULL, cwd=tmp, preexec_fn=die_with_parent)
        self.main = None
        self.origin = None
        self.seen_boxes = []
        self.may_exit = False

    def output(self):
        with open(self.out_path, errors="replace") as out:
            return out.read()


def same_glyph(a, b):
    # Both programs draw with the same font at whole-pixel positions: one symbol, one shape.
    return bool(a) and a == b


# ---------------------------------------------------------------- relay


class Relay:
    """Passes one connection through unchanged and records both directions."""

    def __init__(self, server_port):
        self.server_port = server_port
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.streams = {"c2s": bytearray(), "s2c": bytearray()}
        self.ended = {"c2s": False, "s2c": False}
        self.connections = 0
        self.error = None
        self.sockets = []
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
            self.sockets += [client, server]
        threading.Thread(target=self._pump, args=(client, server, "c2s"), daemon=True).start()
        threading.Thread(target=self._pump, args=(server, client, "s2c"), daemon=True).start()
        # A second connection would be a fault of the client program.
        try:
            extra, _ = self.listener.accept()
            with self.lock:
                self.connections += 1
            extra.close()
        except OSError:
            pass

    def _pump(self, source, target, direction):
        try:
            while True:
                chunk = source.recv(65536)
                if not chunk:
                    break
                with self.lock:
                    self.streams[direction] += chunk
                target.sendall(chunk)
        except OSError:
            pass
        finally:
            with self.lock:
                self.ended[direction] = True
            # Pass the end on, as a direct connection would.
            try:
                target.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    def messages(self, direction):
        with self.lock:
            return split_messages(self.streams[direction])

    def close(self):
        for s in [self.listener] + self.sockets:
            try:
                s.close()
            except OSError:
                pass


# ---------------------------------------------------------------- the test


def wait_message(h, direction, index, expected, what):
    """Waits for message number index in one direction and checks it."""
    sender = "client" if direction == "c2s" else "server"
    messages, _ = h.wait(lambda: (lambda m: m if len(m[0]) > index else None)(h.relay.messages(direction)),
                         f"{what} from the {sender} on the wire")
    got = messages[index]
    if got != expected:
        raise Failure(f"{sender}'s message #{index + 1} ({what}) is wrong:\n  got      {describe(got)}\n"
                      f"  expected {describe(expected)}")
    h.log(f"wire {direction} #{index + 1}: {what} ok")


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


def run(h, to_server, to_client):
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

    h.begin("4. setup: the server places its 40 pieces, then the client")
    h.click_cells(server, SERVER_CLICKS)
    # Every click landed: all 40 home cells show a piece on the server, the client sees none yet.
    shot = wait_cells(h, server, [(r, c, True, OLIVE) for r, c in SERVER_CLICKS], "the server's 40 pieces")
    flag_on_server = h.cell_state(shot, server, 8, 0)[1]
    marshal_on_server = h.cell_state(shot, server, 11, 9)[1]
    if same_glyph(flag_on_server, marshal_on_server):
        raise Failure("the server shows its flag and its marshal with the same symbol")
    if h.relay.messages("s2c")[0] or h.relay.messages("c2s")[0]:
        raise Failure("a message went out before the client finished its setup")

    h.click_cells(client, CLIENT_CLICKS)
    wait_message(h, "c2s", 0, to_server[0], "setup board")
    wait_message(h, "s2c", 0, to_client[0], "setup board")
    # Each side sees the other's 40 pieces as one and the same hidden symbol.
    shot = wait_cells(h, client, [(r, c, True, None) for r, c in SERVER_CLICKS + CLIENT_CLICKS],
                      "all 80 pieces")
    shot = wait_cells(h, server, [(r, c, True, None) for r, c in SERVER_CLICKS + CLIENT_CLICKS],
                      "all 80 pieces")
    for viewer, hidden in ((client, SERVER_CLICKS), (server, CLIENT_CLICKS)):
        shot = h.grab()
        glyphs = [h.cell_state(shot, viewer, r, c)[1] for r, c in hidden]
        if not all(same_glyph(g, glyphs[0]) for g in glyphs):
            raise Failure(f"the {viewer.name} shows the opponent's pieces with different symbols")
    shot = h.grab()
    hidden_on_client = h.cell_state(shot, client, 8, 0)[1]
    if same_glyph(hidden_on_client, flag_on_server):
        raise Failure("the client sees the server's flag by its symbol")

    h.begin("5a. server: miner (8,9) -> (7,9)")
    h.click(server, cell_centre(8, 9))
    wait_message(h, "s2c", 1, to_client[1], "selection of (8,9)")
    wait_cells(h, client, [(8, 9, True, BLUE)], "the server's selection (8,9) in blue")
    h.click(server, cell_centre(7, 9))
    wait_message(h, "s2c", 2, to_client[2], "board after the move")
    wait_cells(h, client, [(8, 9, False, OLIVE), (7, 9, True, OLIVE)], "the server's piece at (7,9)")

    h.begin("5b. client: scout (3,9) -> (6,9), attacks the miner at (7,9)")
    h.click(client, cell_centre(3, 9))
    wait_message(h, "c2s", 1, to_server[1], "selection of (3,9)")
    miner_on_server = h.cell_state(h.grab(), server, 7, 9)[1]
    h.click(client, cell_centre(6, 9))
    # Next to a hidden piece the turn stays open: nothing is sent yet.
    wait_cells(h, client, [(3, 9, False, OLIVE), (6, 9, True, BLUE)], "the scout at (6,9)")
    if len(h.relay.messages("c2s")[0]) != 2:
        raise Failure("the client sent something after a move that ended next to a hidden piece")
    h.click(client, cell_centre(7, 9))
    # For three seconds the attacked piece shows its symbol.
    h.wait(lambda: same_glyph(h.cell_state(h.grab(), client, 7, 9)[1], miner_on_server),
           "the miner revealed at (7,9) on the client's screen", interval=0.05)
    wait_message(h, "c2s", 2, to_server[2], "board after the attack")
    shot = wait_cells(h, client, [(7, 9, False, OLIVE), (6, 9, True, OLIVE)], "the miner gone, the scout stayed")
    if not same_glyph(h.counter_glyph(shot, client, "2"), h.counter_glyph(shot, client, "4")):
        raise Failure("the client's miner counter does not read 5 (like the shooter counter) after taking a miner")
    wait_cells(h, server, [(7, 9, False, None), (6, 9, True, None)], "the miner taken, the scout at (6,9)")

    h.begin("5c. server: general (8,8) -> (7,8)")
    h.click(server, cell_centre(8, 8))
    wait_message(h, "s2c", 3, to_client[3], "selection of (8,8)")
    h.click(server, cell_centre(7, 8))
    wait_message(h, "s2c", 4, to_client[4], "board after the move")
    wait_cells(h, client, [(8, 8, False, OLIVE), (7, 8, True, OLIVE)], "the server's piece at (7,8)")

    h.begin("5d. client: scout (3,0) -> (7,0), attacks the flag at (8,0)")
    h.click(client, cell_centre(3, 0))
    wait_message(h, "c2s", 3, to_server[3], "selection of (3,0)")
    h.click(client, cell_centre(7, 0))
    wait_cells(h, client, [(3, 0, False, OLIVE), (7, 0, True, BLUE), (8, 0, True, OLIVE)], "the scout at (7,0)")

    h.begin("7. mid-game screenshot")
    h.save_screen(MIDGAME_SHOT, "1130x460+0+0")
    h.log(f"saved {MIDGAME_SHOT}")
    shot = h.grab()
    if not same_glyph(h.cell_state(shot, client, 8, 0)[1], h.cell_state(shot, client, 11, 9)[1]):
        raise Failure("the client does not show the server's flag and marshal alike as hidden pieces")
    if len(h.relay.messages("c2s")[0]) != 4:
        raise Failure("the client sent something after a move that ended next to a hidden piece")

    h.begin("5e. client attacks the flag")
    h.click(client, cell_centre(8, 0))
    h.wait(lambda: same_glyph(h.cell_state(h.grab(), client, 8, 0)[1], flag_on_server),
           "the flag revealed at (8,0) on the client's screen", interval=0.05)
    wait_message(h, "c2s", 4, to_server[4], "loss notice")
    client_box = h.wait_box(client, "Gratuluji, sebral jsi vlajku!")
    server_box = h.wait_box(server, "Prohral jsi")
    if len(h.relay.messages("c2s")[0]) != 5:
        raise Failure("the client sent its board before its message box was closed")

    h.begin("5f. both programs end by themselves")
    client.may_exit = True
    h.close_box(client, client_box)
    wait_message(h, "c2s", 5, to_server[5], "board after the flag capture")
    h.wait(lambda: client.proc.poll() is not None, "the client program to end")
    if client.proc.returncode != 0:
        raise Failure(f"the client program ended with exit code {client.proc.returncode}")
    h.wait(lambda: h.relay.ended["c2s"], "the client's connection to end at the relay")
    # The lost connection is announced inside the open box; both boxes are closed, the newer first.
    server.may_exit = True
    disconnect_box = h.wait_box(server, "Klient se odpojil")
    h.close_box(server, disconnect_box)
    h.close_box(server, server_box)
    h.wait(lambda: server.proc.poll() is not None, "the server program to end")
    if server.proc.returncode != 0:
        raise Failure(f"the server program ended with exit code {server.proc.returncode}")

    h.begin("6. the whole wire")
    for direction, expected, sender in (("c2s", to_server, "client"), ("s2c", to_client, "server")):
        messages, rest = h.relay.messages(direction)
        if messages != expected or rest:
            lines = [f"the {sender}'s stream differs from the expected game:"]
            for i in range(max(len(messages), len(expected))):
                got = describe(messages[i]) if i < len(messages) else "(nothing)"
                want = describe(expected[i]) if i < len(expected) else "(nothing)"
                lines.append(f"  #{i + 1}: got {got}" + ("" if got == want else f"\n       expected {want}"))
            if rest:
                lines.append(f"  left over: {rest.hex(' ')}")
            raise Failure("\n".join(lines))
    if h.relay.connections != 1:
        raise Failure(f"the relay saw {h.relay.connections} connections, expected 1")
    h.log(f"client sent {len(to_server)} messages, server sent {len(to_client)}: all as expected")


def main():
    absent = missing(("Xvfb", "xdotool"))
    if absent:
        print(f"SKIP: {', '.join(absent)} not installed")
        return SKIP
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "debug", "Tarvenka")
    if not os.access(binary, os.X_OK):
        print(f"FAIL: program not found: {binary}")
        return 1
    if missing(("import",)):
        print("FAIL: ImageMagick import is needed for the screen checks")
        return 1
    to_server, to_client = expected_wire()

    def stopped(signum, _frame):
        raise Failure(f"stopped by signal {signum}")

    # A time-out of the test runner still cleans up.
    signal.signal(signal.SIGTERM, stopped)
    h = Harness(os.path.abspath(binary))
    try:
        run(h, to_server, to_client)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print(f"FAIL in step '{h.step}': {error}", flush=True)
        if h.display:
            h.save_screen(FAILURE_SHOT)
            print(f"screen at the failure: {FAILURE_SHOT}")
        if h.relay:
            for direction in ("c2s", "s2c"):
                messages, rest = h.relay.messages(direction)
                print(f"recorded {direction}: " + "; ".join(describe(m) for m in messages)
                      + (f"; incomplete {rest.hex(' ')}" if rest else ""))
        for program in h.programs.values():
            print(f"--- {program.name} output (exit code {program.proc.poll()}):\n{program.output()}")
        return 1
    finally:
        h.cleanup()
        shutil.rmtree(h.tmp, ignore_errors=True)
    print("PASS: two programs played a whole game")
    return 0


if __name__ == "__main__":
    sys.exit(main())
