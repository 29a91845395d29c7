"""The Windows program as a side of an end-to-end test: run under Wine on the test's own X display.

Each run gets a Wine prefix of its own inside the run's folder, made when
the program first starts and ended with the run, so that no state of an
earlier run or of the machine's user reaches the program.
"""

import glob
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
TOOLS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS_DIR)
from xharness import Failure, missing

TOOLS = ("wine", "wineserver", "setarch")
# Wine as every test starts it (see tools/wine).
WINE = os.path.join(TOOLS_DIR, "wine")
# Wine's own stand-ins for the classic Windows fonts, with the Czech letters.
FONTS = "/usr/share/wine/fonts"
# Making a prefix takes some 13 s on an idle machine; a busy one takes longer.
PREFIX_TIMEOUT = 180


class Wine:
    """The Windows program started as `wine program.exe`; its pid is that of the Windows process."""

    # Its windows take the keyboard on a click only: Wine makes a window active when a window
    # manager hands it the focus, or when it is clicked, and these displays have no window manager.
    click_to_focus = True

    def __init__(self, path):
        self.path = os.path.abspath(path)
        self.env = None

    def absent(self):
        if not os.path.isfile(self.path):
            return f"Windows program not found: {self.path}"
        if missing(TOOLS):
            return f"{', '.join(missing(TOOLS))} not installed"
        if not glob.glob(os.path.join(FONTS, "*.fon")):
            return f"no fonts in {FONTS}: fonts-wine not installed"
        return None

    def command(self):
        return [WINE, self.path, "--no-port-mapping"]

    def environment(self, h, name):
        if self.env is None:
            # Known before the prefix is made, so that the end of the run ends its Wine processes too.
            self.env = dict(h.display.env, WINEPREFIX=os.path.join(h.tmp, "wineprefix"), WINEDEBUG="-all")
            make_prefix(h, self.env)
        return self.env

    def end(self):
        # Ends every process of the prefix, and waits, so that nothing writes into it while it is removed.
        if self.env is None:
            return
        for args in (["-k"], ["-w"]):
            subprocess.run(["wineserver", *args], env=self.env, capture_output=True, timeout=60)
        self.env = None


def make_prefix(h, env):
    """Makes the fresh prefix that env names, with the fonts in place."""
    started = time.monotonic()
    # Finding neither the .NET runtime nor the HTML engine, Wine would offer to download them and
    # wait for an answer; the game needs neither.
    done = subprocess.run([WINE, "wineboot", "-i"], env=dict(env, WINEDLLOVERRIDES="mscoree,mshtml="),
                          capture_output=True, text=True, timeout=PREFIX_TIMEOUT)
    if done.returncode != 0:
        raise Failure(f"wineboot -i failed with exit code {done.returncode}: {done.stderr.strip()}")
    # This Wine looks for them in a folder that is not there; Windows' own font folder always serves.
    fonts = os.path.join(env["WINEPREFIX"], "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for font in glob.glob(os.path.join(FONTS, "*")):
        shutil.copy(font, fonts)
    h.log(f"Wine prefix {env['WINEPREFIX']} made in {time.monotonic() - started:.0f}s")
