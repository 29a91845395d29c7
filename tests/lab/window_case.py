"""The game window hosting behind the router: window_case.py OUTPUT_DIR TARVENKA

The window runs in the LAN on a private X display. Once it hosts, the IP
field shows the router's public address, read off the screen as a person
reads it; closing the window removes the forwarding. The screenshots stay
in OUTPUT_DIR for a person to look at.
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import network
from case import END_TIMEOUT, OUTCOME_TIMEOUT, Lab, check, log
from network import HOSTS, ROUTER_WAN, LabError, wait
from programs import MAPPED, Program, mapping_outcome
from xharness import BUTTON_SERVER, Display, Failure, start_window_manager

# The window's own port, as it offers it at the start.
PORT = 1234
# Inside the IP field's (Edit2) frame, in the window's client area: left, top, width, height.
IP_FIELD = (96 + 3, 432 + 3, 81 - 6, 21 - 6)


def read_field(display, window, outdir):
    """The IP field's text, read off a screenshot of the window cropped to the field."""
    left, top, width, height = IP_FIELD
    field = os.path.join(outdir, "ip_field.png")
    display.save_png(os.path.join(outdir, "screen.png"))
    display.save_png(field, window=window, options=["-crop", f"{width}x{height}+{left}+{top}", "+repage",
                                                    "-colorspace", "Gray", "-resize", "400%"])
    done = subprocess.run(["tesseract", field, "stdout", "--psm", "7"], capture_output=True, text=True, timeout=60)
    return done.stdout.strip()


def run_window(outdir, binary):
    lab = Lab(outdir, "both", None)
    display = None
    try:
        display = Display(outdir)
        start_window_manager(display, outdir)
        game = Program(lab.net, "window", "lan", [binary], dict(display.env, QT_QPA_PLATFORM="xcb"))
        window = wait(lambda: next((w for w in display.windows(game.proc.pid)
                                    if (display.window_name(w) or "").startswith("Tarvenka")), None),
                      "the game's window", OUTCOME_TIMEOUT)
        check(not display.grab(window).ink(*IP_FIELD), "the IP field shows nothing before hosting")
        display.xdo("windowactivate", "--sync", window, timeout=10)
        clicked = time.monotonic()
        display.click(window, BUTTON_SERVER)
        box = wait(lambda: [w for w in display.windows(game.proc.pid) if w != window], "the box 'Vytvoren server'",
                   OUTCOME_TIMEOUT, interval=0.02)[0]
        log(f"the box that tells the server has started came {time.monotonic() - clicked:.3f}s after the click")
        display.close_box(game.proc.pid, box)
        at, text = wait(lambda: mapping_outcome(game), "the mapping's outcome", OUTCOME_TIMEOUT)
        log(f"the mapping's outcome came {at - (clicked - game.started):.3f}s after the click: {text}")
        made = MAPPED.match(text)
        check(made and made.group(2) == str(PORT) and made.group(4) == ROUTER_WAN,
              f"the window's port {PORT} is forwarded, public address {ROUTER_WAN}")
        check(lab.forwards_to(HOSTS["lan"]) == [(PORT, HOSTS["lan"], PORT)], f"the router forwards {PORT}")
        shown = []
        try:
            wait(lambda: shown.append(read_field(display, window, outdir)) or shown[-1] == ROUTER_WAN,
                 "the IP field to show the public address", 10, interval=0.5)
        except LabError:
            pass
        check(shown[-1] == ROUTER_WAN, f"the IP field shows {ROUTER_WAN} (read: {shown[-1]!r}; ip_field.png)")

        display.xdo("windowactivate", "--sync", window, timeout=10)
        closed = time.monotonic()
        display.xdo("key", "--clearmodifiers", "alt+F4")
        code = game.finish(END_TIMEOUT)
        log(f"the program ended {time.monotonic() - closed:.3f}s after the window was closed (exit {code})")
        check(game.seen("err", f"port mapping: removed TCP {PORT}"), "the program says it removed the mapping")
        check(not lab.net.forwards() and not lab.router.leases(), "no forwarding is left once the program has ended")
    except Failure as failure:
        raise LabError(str(failure)) from None
    finally:
        if display:
            display.stop()
        lab.net.stop()


if __name__ == "__main__":
    sys.exit(network.main(sys.argv, sys.argv[1], lambda outdir: run_window(outdir, os.path.abspath(sys.argv[2]))))
