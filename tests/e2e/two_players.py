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
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import (CLIENT_CLICKS, CLIENT_PIECES, SERVER_CLICKS, SERVER_PIECES, Failure, connect, describe, main,
                     wait_cells, wait_messages)
from xharness import BLUE, OLIVE, cell_centre

MIDGAME_SHOT = "/tmp/e2e_midgame.png"

# ---------------------------------------------------------------- the game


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


def same_glyph(a, b):
    # A program draws every cell with one font at whole-pixel positions: one symbol, one shape.
    return bool(a) and a == b


def own_glyph(h, shot, program, symbol):
    """How a program draws a kind of piece, as one of its player's own pieces shows it.

    A reference from the same program: the other side may be a program of
    another system, which draws its letters with another font."""
    pieces = SERVER_PIECES if program.name == "server" else CLIENT_PIECES
    cell = next(cell for cell, kind in pieces.items() if kind == symbol)
    return h.cell_state(shot, program, *cell)[1]


def reveals(h, program, cell, symbol):
    """Whether the program shows the piece at cell as it shows its own pieces of that kind."""
    shot = h.grab()
    return same_glyph(h.cell_state(shot, program, *cell)[1], own_glyph(h, shot, program, symbol))


# ---------------------------------------------------------------- the test


def wait_message(h, direction, index, expected, what):
    """Waits for message number index in one direction and checks it."""
    got = wait_messages(h, direction, index + 1, what)[index]
    if got != expected:
        sender = "client" if direction == "c2s" else "server"
        raise Failure(f"{sender}'s message #{index + 1} ({what}) is wrong:\n  got      {describe(got)}\n"
                      f"  expected {describe(expected)}")
    h.log(f"wire {direction} #{index + 1}: {what} ok")



def run(h, to_server, to_client, midgame_shot):
    server, client = connect(h)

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
    if reveals(h, client, (8, 0), "V"):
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
    h.click(client, cell_centre(6, 9))
    # Next to a hidden piece the turn stays open: nothing is sent yet.
    wait_cells(h, client, [(3, 9, False, OLIVE), (6, 9, True, BLUE)], "the scout at (6,9)")
    if len(h.relay.messages("c2s")[0]) != 2:
        raise Failure("the client sent something after a move that ended next to a hidden piece")
    h.click(client, cell_centre(7, 9))
    # For three seconds the attacked piece shows its symbol.
    h.wait(lambda: reveals(h, client, (7, 9), "2"), "the miner revealed at (7,9) on the client's screen", interval=0.05)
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
    h.save_screen(midgame_shot, "1130x460+0+0")
    h.log(f"saved {midgame_shot}")
    shot = h.grab()
    if not same_glyph(h.cell_state(shot, client, 8, 0)[1], h.cell_state(shot, client, 11, 9)[1]):
        raise Failure("the client does not show the server's flag and marshal alike as hidden pieces")
    if len(h.relay.messages("c2s")[0]) != 4:
        raise Failure("the client sent something after a move that ended next to a hidden piece")

    h.begin("5e. client attacks the flag")
    h.click(client, cell_centre(8, 0))
    h.wait(lambda: reveals(h, client, (8, 0), "V"), "the flag revealed at (8,0) on the client's screen", interval=0.05)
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


if __name__ == "__main__":
    to_server, to_client = expected_wire()
    sys.exit(main("two_players", lambda h: run(h, to_server, to_client, MIDGAME_SHOT), sys.argv[1:],
                  "two programs played a whole game"))
