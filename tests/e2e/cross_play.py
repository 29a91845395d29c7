#!/usr/bin/python3
"""The Linux program and the Windows program play one whole game together.

The game of two_players.py, its clicks, its screen checks and the bytes it
demands on the wire, with one side played by the Windows program under Wine
on the same private X display, in a Wine prefix made for this run. The
programs of both systems must send the very same bytes.

Usage: cross_play.py linux|windows path/to/Tarvenka path/to/Tarvenka.exe   (whose program hosts)
Exit status: 0 passed, 1 failed, also when a program or a tool is missing.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import Linux, play
from two_players import expected_wire, run
from wine import Wine
from xharness import missing


def main(host, linux_path, windows_path):
    # Asked for by name, this test fails where a tool is missing instead of skipping.
    absent = missing(("Xvfb", "xdotool"))
    if absent:
        print(f"FAIL: {', '.join(absent)} not installed")
        return 1
    linux, windows = Linux(linux_path), Wine(windows_path)
    kinds = {"server": linux, "client": windows} if host == "linux" else {"server": windows, "client": linux}
    name = f"cross_{host}_hosts"
    to_server, to_client = expected_wire()
    return play(name, lambda h: run(h, to_server, to_client, f"/tmp/e2e_{name}_midgame.png"), kinds,
                f"the {host} program hosted a whole game against the other system's program")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("linux", "windows"):
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
