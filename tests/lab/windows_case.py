"""The Windows bot under Wine hosting behind the router: windows_case.py OUTPUT_DIR LINUX_BOT WINDOWS_BOT

Wine's server owns the sockets, so it runs inside the LAN namespace, with a
Wine prefix of its own made there. A Linux bot in the WAN joins through the
router and both play a whole game.
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import case
import network
from case import OUTCOME_TIMEOUT, PORT, Lab, check, log, play_through
from network import HOSTS, ROUTER_WAN, wait
from programs import FAST, MAPPED, Program, mapping_outcome

MAKE_PREFIX = os.path.join(HERE, "..", "wine", "make-prefix")
WINE = os.path.join(HERE, "..", "..", "tools", "wine")
# Making a prefix takes some 13 s on an idle machine; a busy one takes longer.
PREFIX_TIMEOUT = 180


def run_windows(outdir, exe, linux_bot):
    lab = Lab(outdir, "both", linux_bot)
    env = dict(os.environ, WINEPREFIX=os.path.join(outdir, "prefix"), WINEDEBUG="-all")
    try:
        started = time.monotonic()
        # Without a display: the bot shows no window.
        subprocess.run(["ip", "netns", "exec", "lan", MAKE_PREFIX, env["WINEPREFIX"], "null"], env=env, check=True,
                       timeout=PREFIX_TIMEOUT, capture_output=True)
        log(f"Wine prefix made in {time.monotonic() - started:.0f}s")
        host = Program(lab.net, "host", "lan", [WINE, exe, "--host", "--port", str(PORT)] + FAST + ["--seed", "1"],
                       env)
        try:
            hosted_at = case.hosting_time(host)
            at, text = wait(lambda: mapping_outcome(host), "the mapping's outcome", OUTCOME_TIMEOUT)
            case.announced_first(host, hosted_at, (at, text))
            made = MAPPED.match(text)
            check(made and int(made.group(2)) == PORT, f"the mapping was made for TCP {PORT}: {text!r}")
            lan = HOSTS["lan"]
            check(lab.forwards_to(lan) == [(PORT, lan, PORT)], f"the router forwards {PORT} to {lan}:{PORT}")
            # Windows' own interface takes no lease: the router picks one.
            log(f"the router records {lab.leases_to(lan)[0][4] - time.time():.0f} s left on the lease")
            shown = host.seen("out", "Public address: ")
            usable = made.group(4) == ROUTER_WAN
            check(bool(shown) == usable, f"a 'Public address' line only with a usable address: {shown}")
            peer = play_through(lab, host, "wan", ROUTER_WAN, 2)
            wait(lambda: not lab.forwards_to(lan), "the forwarding to go once the opponent joined", OUTCOME_TIMEOUT)
            case.removed_while_playing(lab, host, peer)
        finally:
            log(f"--- host:\n{host.output()}")
    finally:
        subprocess.run(["ip", "netns", "exec", "lan", "wineserver", "-k"], env=env, capture_output=True, timeout=60)
        lab.net.stop()


def main(argv):
    outdir, linux_bot, exe = argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3])
    if not os.path.isfile(exe):
        print(f"FAIL: Windows program not found: {exe}")
        return 1
    return network.main(argv, outdir, lambda workdir: run_windows(workdir, exe, linux_bot))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
