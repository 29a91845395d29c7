#!/usr/bin/python3
"""The desktop entry's action "Hra proti počítači", end to end.

On a private X display with openbox, the action's command line is run as the
desktop would run it, with the built Tarvenka and tarvenka-bot first on the
PATH. The game's window must open; Esc in it hosts on the window's default
port; the computer must join and place its pieces; closing the window as a
person does (Alt+F4) must end the computer's side and the action too.

Usage: bot_desktop_action.py path/to/Tarvenka path/to/tarvenka-bot path/to/tarvenka.desktop
Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing, or the
default port is taken by something else on this machine).
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from xharness import Display, Failure, die_with_parent, missing, start_window_manager, stop, wait

TOOLS = ("Xvfb", "xdotool", "openbox", "xprop", "import")
ACTION = "[Desktop Action against-computer]"
DEFAULT_PORT = 1234
SHOT = "/tmp/e2e_bot_desktop_action.png"


def action_command(entry):
    """The action's Exec line, split into arguments by the desktop entry's quoting rules."""
    group, line = None, None
    with open(entry, encoding="utf-8") as lines:
        for text in lines.read().splitlines():
            if text.startswith("["):
                group = text
            elif group == ACTION and text.startswith("Exec="):
                line = text[len("Exec="):]
    if line is None:
        raise Failure(f"{entry} has no Exec in {ACTION}")
    # First the escapes of a string value, then the quoting of the command line.
    value = line.replace("\\\\", "\0").replace("\0", "\\")
    args, word, quoted, started, i = [], "", False, False, 0
    while i < len(value):
        char = value[i]
        if quoted and char == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
            word, i = word + value[i + 1], i + 2
            continue
        if char == '"':
            quoted, started = not quoted, True
        elif char == " " and not quoted:
            if word or started:
                args.append(word)
            word, started = "", False
        else:
            word += char
        i += 1
    if word or started:
        args.append(word)
    return args


def port_taken(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        # As the window listens: a connection of a finished game still closing does not count.
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("", port))
        except OSError:
            return True
    return False


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as listed:
            return [int(child) for child in listed.read().split()]
    except OSError:
        return []


def program_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return None


def running(pid):
    """Alive and not yet reaped: an ended process that nobody waited for yet is a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def play(display, action, output):
    def alive(what):
        if action.poll() is not None:
            raise Failure(f"the action ended (exit code {action.returncode}) while waiting for {what}")

    def printed(text):
        with open(output, encoding="utf-8", errors="replace") as out:
            return text in out.read()

    # The action is the bot, which opens the game's window itself.
    if program_name(action.pid) != "tarvenka-bot":
        raise Failure(f"the action runs {program_name(action.pid)}, not tarvenka-bot")
    bot = action.pid

    def started():
        return next((pid for pid in children(bot) if program_name(pid) == "Tarvenka"), None)

    game = wait(started, "the bot to open the game's window", guard=alive)
    window = wait(lambda: next((w for w in display.windows(game) if display.window_name(w) == "Tarvenka"), None),
                  "the game's window", guard=alive)
    wait(lambda: printed("trying again"), "the bot to wait for a game", guard=alive)

    def boxes():
        return [w for w in display.windows(game) if w != window]

    display.xdo("windowfocus", "--sync", window, timeout=10)
    display.xdo("key", "Escape")
    for box in wait(boxes, "the box that tells the server has started", guard=alive):
        display.close_box(game, box)
    wait(lambda: printed("Connected; placing pieces"), "the bot to join", guard=alive)
    for box in wait(boxes, "the box that tells the bot has joined", guard=alive):
        display.close_box(game, box)
    title = display.window_name(window)
    if title != "Tarvenka - Server":
        raise Failure(f"the window is titled {title!r}, not as a host")
    display.save_png(SHOT)
    display.xdo("windowactivate", "--sync", window, timeout=10)
    display.xdo("key", "--clearmodifiers", "alt+F4")
    wait(lambda: action.poll() is not None, "the bot to end once the window is closed", timeout=15)
    wait(lambda: not running(game), "the game to end once its window is closed", timeout=10)


def main():
    absent = missing(TOOLS)
    if absent:
        print(f"SKIP: not installed: {', '.join(absent)}")
        return 77
    if port_taken(DEFAULT_PORT):
        print(f"SKIP: port {DEFAULT_PORT}, the window's default, is taken on this machine")
        return 77
    game, bot, entry = (os.path.abspath(path) for path in sys.argv[1:4])
    tmp = tempfile.mkdtemp(prefix="tarvenka_action_")
    display = wm = action = None
    try:
        command = action_command(entry)
        programs = os.path.join(tmp, "bin")
        os.mkdir(programs)
        os.symlink(game, os.path.join(programs, "Tarvenka"))
        os.symlink(bot, os.path.join(programs, "tarvenka-bot"))
        display = Display(tmp)
        wm = start_window_manager(display, tmp)
        env = dict(display.env, PATH=programs + os.pathsep + os.environ.get("PATH", ""), QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=tmp)
        output = os.path.join(tmp, "action.out")
        with open(output, "w") as out:
            action = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT, cwd=tmp, preexec_fn=die_with_parent)
        play(display, action, output)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print(f"FAIL: {error}")
        if action and os.path.exists(os.path.join(tmp, "action.out")):
            print(open(os.path.join(tmp, "action.out"), errors="replace").read())
        return 1
    finally:
        if action:
            for pid in children(action.pid):
                try:
                    os.kill(pid, 15)
                except OSError:
                    pass
            stop(action)
        if wm:
            stop(wm)
        if display:
            display.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"PASS: the action opened the window, the bot joined once it was hosted, and closing the window ended both;"
          f" screen: {SHOT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
