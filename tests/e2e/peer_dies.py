#!/usr/bin/python3
"""One of two programs in a game dies abruptly; the other must say so.

Two real programs connect through the recording relay, set up and make a
move or two, driven by real clicks. Then the dying program is stopped, the
survivor's player selects a piece, so that a message lies unread in the dying
program's socket, and the dying program is killed: its system answers with a
reset, as after a crash. The relay passes the reset on. The survivor must show
its error box, then the platform's own report of the socket error, and once
both are closed offer both role buttons again. The boxes are read off the
screen.

Usage: peer_dies.py client|server [path/to/Tarvenka]   (the program that dies)
Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).
"""

import os
import signal
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import CLIENT_CLICKS, SERVER_CLICKS, connect, main, wait_cells, wait_messages
from xharness import BUTTON_CLIENT, BUTTON_SERVER, OLIVE, Failure, cell_centre

ERROR_TEXT = {"server": "Chyba pri komunikaci s klientem", "client": "Chyba pri komunikaci se serverem"}
REPORT_START = "Chyba soketu"
# A piece of each side that may move once its turn has come.
SELECTED = {"server": (8, 8), "client": (3, 0)}
SENDS = {"server": "s2c", "client": "c2s"}


def play_until_turn_of(h, server, client, survivor):
    """Both set up, the server moves; the client moves too when the server is to survive."""
    h.begin("4. setup of both sides")
    h.click_cells(server, SERVER_CLICKS)
    h.click_cells(client, CLIENT_CLICKS)
    wait_messages(h, "s2c", 1, "setup board")
    wait_messages(h, "c2s", 1, "setup board")

    h.begin("5. the server's miner (8,9) -> (7,9)")
    h.click(server, cell_centre(8, 9))
    h.click(server, cell_centre(7, 9))
    wait_cells(h, client, [(8, 9, False, OLIVE), (7, 9, True, OLIVE)], "the server's move")
    if survivor is client:
        return
    h.begin("5b. the client's scout (3,0) -> (4,0)")
    h.click(client, cell_centre(3, 0))
    h.click(client, cell_centre(4, 0))
    wait_cells(h, server, [(3, 0, False, OLIVE), (4, 0, True, OLIVE)], "the client's move")


def kill_with_unread_data(h, dying, survivor):
    h.begin(f"6. the {dying.name} program stops; the {survivor.name}'s player selects a piece")
    os.kill(dying.proc.pid, signal.SIGSTOP)
    direction = SENDS[survivor.name]
    sent = len(h.relay.messages(direction)[0])
    h.click(survivor, cell_centre(*SELECTED[survivor.name]))
    wait_messages(h, direction, sent + 1, "the selection")
    h.wait(lambda: h.relay.delivered(direction), f"the selection to reach the stopped {dying.name}'s system")

    h.begin(f"7. the {dying.name} program is killed with the selection unread")
    dying.may_exit = True
    os.kill(dying.proc.pid, signal.SIGKILL)
    ended = h.wait(lambda: h.relay.ended[SENDS[dying.name]], f"the end of the {dying.name}'s connection")
    if ended != "reset":
        raise Failure(f"the killed {dying.name}'s connection ended {ended}, not with a reset: nothing to test")
    h.log(f"the relay passed the {dying.name}'s reset on to the {survivor.name}")


def expect_box(h, program, expected, whole=True):
    """Waits for the program's next box, checks its text and closes it."""
    box = h.wait_box(program, expected)
    text = None

    def reads():
        # A box may be read before it is drawn: read again until it says something.
        nonlocal text
        text = " ".join(h.display.read_text(box).split())
        return text == expected if whole else text.startswith(expected)

    try:
        h.wait(reads, f"the text {expected!r}", interval=0.3)
    except Failure:
        raise Failure(f"the {program.name} shows {text!r} where {expected!r} belongs") from None
    h.close_box(program, box)


def buttons_enabled(h, program):
    """Whether both role buttons show their captions dark, as enabled buttons do; disabled ones show them grey."""
    shot = h.grab()
    x, y = program.origin
    return all(shot.ink(x + cx - 20, y + cy - 6, 40, 12) for cx, cy in (BUTTON_SERVER, BUTTON_CLIENT))


def run(h, dies):
    server, client = connect(h)
    dying, survivor = (server, client) if dies == "server" else (client, server)
    if buttons_enabled(h, survivor):
        raise Failure(f"the {survivor.name}'s role buttons look enabled while it plays")
    play_until_turn_of(h, server, client, survivor)
    kill_with_unread_data(h, dying, survivor)

    h.begin(f"8. the {survivor.name} reports the broken connection")
    expect_box(h, survivor, ERROR_TEXT[survivor.name])
    expect_box(h, survivor, REPORT_START, whole=False)
    h.wait(lambda: buttons_enabled(h, survivor), f"the {survivor.name}'s role buttons enabled again")
    if h.boxes(survivor):
        raise Failure(f"the {survivor.name} shows a further message box")
    h.log(f"the {survivor.name} reported the error and offers both roles again")


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in ("client", "server"):
        sys.exit(__doc__)
    dies = sys.argv[1]
    sys.exit(main(f"peer_dies_{dies}", lambda h: run(h, dies), sys.argv[2:],
                  f"the {dies} program died and the other reported it", tools=("tesseract",)))
