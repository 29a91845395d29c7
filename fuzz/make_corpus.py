#!/usr/bin/env python3
"""Writes the seed inputs of receive_fuzzer into fuzz/corpus.

Input layout (receive_fuzzer.cpp): a control byte, a count n, n read lengths
(each byte c is a read of c + 1 bytes), then the byte stream.
"""
import pathlib

FRESH, SERVER_READY, OPPONENTS_TURN, OWN_TURN = 0, 1, 2, 3
ALIGNED, NESTED = 0x04, 0x08
ORDER = b"VMMMMMMMM1222222333333334444455556667789"


def image(first_row, bit=0):
    board = bytearray(b" " * 120)
    for i, symbol in enumerate(ORDER):
        board[first_row * 10 + i] = symbol | bit
    return board


def client_setup():
    return bytes(image(0))


def client_turn(frm=39, to=49):
    """The client's board after the server's first move (89 to 79) and the
    client's own move, as the client holds it."""
    board = image(0)
    server = image(8, 0x80)
    board[80:] = server[80:]
    board[79], board[89] = board[89], 0x20
    board[to], board[frm] = board[frm], 0x20
    return bytes(board)


def selection(row, col):
    return bytes([ord("B"), row // 10, row % 10, col // 10, col % 10])


def only_mines_and_flag_left():
    """The server keeps only its flag and mines: nothing of it can move."""
    board = bytearray(client_turn())
    for i in range(80, 120):
        if board[i] not in (ord("M") | 0x80, ord("V") | 0x80):
            board[i] = 0x20
    return bytes(board)


def seed(control, stream, reads=()):
    assert all(1 <= r <= 256 for r in reads)
    return bytes([control, len(reads)]) + bytes(r - 1 for r in reads) + stream


SEEDS = {
    "setup_board_fresh": seed(FRESH, client_setup()),
    "setup_board_server_ready": seed(SERVER_READY, client_setup()),
    "turn_board": seed(OPPONENTS_TURN | ALIGNED, selection(3, 9) + client_turn() + b"S"),
    "every_kind": seed(
        OPPONENTS_TURN | ALIGNED,
        selection(3, 9) + b"S" + selection(11, 5) + client_turn() + b"prohra" + b"remiza2",
    ),
    "joined_stream": seed(OPPONENTS_TURN, selection(3, 9) + client_turn() + b"S"),
    "split_stream": seed(OPPONENTS_TURN, client_turn(), reads=(7, 100, 13)),
    "draw_board": seed(OPPONENTS_TURN | ALIGNED | NESTED, only_mines_and_flag_left() + selection(0, 0)),
    "selection_row_255": seed(OWN_TURN | ALIGNED, selection(3, 4) + bytes([ord("B"), 25, 5, 0, 0]) + b"S"),
    "near_notices": seed(OWN_TURN | ALIGNED, b"prohrA" + b"remiza3" + b"Prohra" + bytes(114)),
    "flagged_blanks": seed(
        OPPONENTS_TURN, bytes(b if b != 0x20 else 0xA0 for b in client_turn()), reads=(60,)
    ),
    "loss_then_more": seed(OWN_TURN | NESTED, b"prohra" + client_turn() + selection(5, 5), reads=(6, 1)),
}


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus"
    folder.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
