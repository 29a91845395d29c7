#!/usr/bin/python3
"""The desktop entry's actions "Hra proti počítači", one for each level, end to end.

First the entry itself: it lists the three actions easy, normal, hard, each
named with its level, each running the same command but for its own --level.
Then on a private X display with openbox, each action's command line is run
as the desktop would run it, with the built Tarvenka and tarvenka-bot first on
the PATH. The game's window must open; Esc in it hosts on the window's default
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
MAIN = "Desktop Entry"
# The actions against the computer in the menu's order: the action's id, its
# --level, and the level's word in the English and the Czech name. The normal
# level keeps the id that the single action had before there were three.
ACTIONS = (
    ("against-computer-easy", "easy", "easy", "lehká"),
    ("against-computer", "normal", "normal", "střední"),
    ("against-computer-hard", "hard", "hard", "těžká"),
)
DEFAULT_PORT = 1234
SHOT = "/tmp/e2e_bot_desktop_action_{level}.png"


def read_entry(entry):
    """The entry's groups, each a dict of its keys; a group or key given twice is a fault of the entry."""
    groups, group = {}, None
    with open(entry, encoding="utf-8") as lines:
        for number, text in enumerate(lines.read().splitlines(), 1):
            if not text.strip() or text.startswith("#"):
                continue
            if text.startswith("[") and text.endswith("]"):
                group = text[1:-1]
                if group in groups:
                    raise Failure(f"{entry}:{number}: the group [{group}] comes twice")
                groups[group] = {}
            elif group is None or "=" not in text:
                raise Failure(f"{entry}:{number}: not a key of a group: {text!r}")
            else:
                key, value = (part.strip() for part in text.split("=", 1))
                if key in groups[group]:
                    raise Failure(f"{entry}:{number}: the key {key} comes twice in [{group}]")
                groups[group][key] = value
    return groups


def split_exec(line):
    """An Exec value split into arguments by the desktop entry's quoting rules."""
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


def action_commands(entry):
    """Each action's level and command line, in the menu's order, once the entry is found to offer
    exactly the three levels, each named after its level and running one command but for --level."""
    groups = read_entry(entry)
    listed = [name for name in groups.get(MAIN, {}).get("Actions", "").split(";") if name]
    wanted = [action for action, *_ in ACTIONS]
    if listed != wanted:
        raise Failure(f"{entry} lists the actions {listed}, not {wanted}")
    commands, rest = [], {}
    for action, level, english, czech in ACTIONS:
        group = groups.get(f"Desktop Action {action}")
        if group is None:
            raise Failure(f"{entry} lists {action} but has no group [Desktop Action {action}]")
        for key, name in (("Name", f"Play against the computer – {english}"),
                          ("Name[cs]", f"Hra proti počítači – {czech}")):
            if group.get(key) != name:
                raise Failure(f"{action}: {key} is {group.get(key)!r}, not {name!r}")
        if "Exec" not in group:
            raise Failure(f"{action} has no Exec")
        args = split_exec(group["Exec"])
        levels = [i for i, arg in enumerate(args) if arg == "--level" or arg.startswith("--level=")]
        if len(levels) != 1 or args[levels[0]] != "--level" or levels[0] + 1 >= len(args):
            raise Failure(f"{action}: its Exec {args} gives the level other than as one '--level LEVEL'")
        if args[levels[0] + 1] != level:
            raise Failure(f"{action}: its Exec plays the level {args[levels[0] + 1]!r}, not {level!r}")
        rest[action] = args[:levels[0]] + args[levels[0] + 2:]
        commands.append((action, level, args))
    if len({tuple(args) for args in rest.values()}) != 1:
        raise Failure(f"the actions differ in more than --level: {rest}")
    return commands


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


def play(display, action, output, shot):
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
    display.save_png(shot)
    display.xdo("windowactivate", "--sync", window, timeout=10)
    display.xdo("key", "--clearmodifiers", "alt+F4")
    wait(lambda: action.poll() is not None, "the bot to end once the window is closed", timeout=15)
    wait(lambda: not running(game), "the game to end once its window is closed", timeout=10)


def run_action(display, programs, tmp, action_id, level, command):
    """One action's command line run as the desktop runs it, played through to the window's close."""
    env = dict(display.env, PATH=programs + os.pathsep + os.environ.get("PATH", ""), QT_QPA_PLATFORM="xcb",
               XDG_RUNTIME_DIR=tmp)
    output = os.path.join(tmp, f"{action_id}.out")
    shot = SHOT.format(level=level)
    action = None
    try:
        with open(output, "w") as out:
            action = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT, cwd=tmp, preexec_fn=die_with_parent)
        play(display, action, output, shot)
    except Failure as error:
        with open(output, errors="replace") as out:
            raise Failure(f"{action_id}: {error}\n{out.read()}") from None
    finally:
        if action:
            for pid in children(action.pid):
                try:
                    os.kill(pid, 15)
                except OSError:
                    pass
            stop(action)
    return shot


def main():
    game, bot, entry = (os.path.abspath(path) for path in sys.argv[1:4])
    # The entry is checked wherever the test runs; only playing needs the display.
    try:
        commands = action_commands(entry)
    except (Failure, OSError) as error:
        print(f"FAIL: {error}")
        return 1
    absent = missing(TOOLS)
    if absent:
        print(f"SKIP: not installed: {', '.join(absent)}")
        return 77
    tmp = tempfile.mkdtemp(prefix="tarvenka_action_")
    display = wm = None
    shots = []
    try:
        programs = os.path.join(tmp, "bin")
        os.mkdir(programs)
        os.symlink(game, os.path.join(programs, "Tarvenka"))
        os.symlink(bot, os.path.join(programs, "tarvenka-bot"))
        display = Display(tmp)
        wm = start_window_manager(display, tmp)
        for action_id, level, command in commands:
            # Asked before each: the window needs it free every time.
            if port_taken(DEFAULT_PORT):
                print(f"SKIP: port {DEFAULT_PORT}, the window's default, is taken on this machine")
                return 77
            shots.append(run_action(display, programs, tmp, action_id, level, command))
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print(f"FAIL: {error}")
        return 1
    finally:
        if wm:
            stop(wm)
        if display:
            display.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"PASS: the entry offers {', '.join(level for _, level, _ in commands)}, each its own --level of one command;"
          f" each action opened the window, the bot joined once it was hosted, and closing the window ended both;"
          f" screens: {', '.join(shots)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
