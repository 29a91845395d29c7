"""One case of the port mapping lab: case.py NAME OUTPUT_DIR BOT (or case.py --list)

The bot hosts a game on a LAN behind a router (or behind none), and the
case checks what a player beyond the router sees: whether a peer in the
WAN can join through the router's address and play a whole game, when
hosting was announced compared with the router's answer, which forwarding
the router holds while the host waits, once the opponent has joined and
once the program has ended, the lease the router recorded, and the public
address the bot reports.
"""

import os
import sys
import time
from dataclasses import dataclass

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import network
from network import HOSTS, ROUTER_WAN, LabError, Network, Router, run, wait
from programs import FAST, MAPPED, bot, mapping_outcome

PORT = 41234
LEASE = 3600
# Longer than any deadline the program may set itself for an answer.
OUTCOME_TIMEOUT = 30
GAME_TIMEOUT = 90
# The program ends within 2 s once its game is over, however the router answers.
END_TIMEOUT = 2 + 5


@dataclass(frozen=True)
class Case:
    what: str
    router: str = "both"  # "upnp", "natpmp", "both", "silent" or "none"
    way: str = ""  # how the mapping is made, where one should be
    taken: bool = False  # the second LAN host holds the port first
    opt_out: bool = False


CASES = {
    "upnp_only": Case("a router that speaks UPnP only", router="upnp", way="UPnP"),
    "natpmp_only": Case("a router that speaks NAT-PMP only", router="natpmp", way="NAT-PMP"),
    "both": Case("a router that speaks both: NAT-PMP is asked first", way="NAT-PMP"),
    "no_router": Case("a LAN with no gateway", router="none"),
    "silent_gateway": Case("a gateway that routes but never answers a mapping request", router="silent"),
    "port_taken": Case("the port already forwarded to the other LAN host", taken=True),
    "opt_out": Case("a router that speaks both, and the host asks for no mapping", opt_out=True),
}


class Lab:
    """The network of a case with its router, as the case asks, and the Linux bot that plays in it."""

    def __init__(self, workdir, router, bot):
        self.bot = bot
        self.net = Network(workdir, gateway=router != "none")
        self.router = None
        # Without a gateway the router's table stays, for counting what reaches it.
        self.net.firewall(silent=router == "silent")
        if router in ("upnp", "natpmp", "both"):
            started = time.monotonic()
            self.router = Router(self.net, upnp=router != "natpmp", natpmp=router != "upnp")
            log(f"router ready in {time.monotonic() - started:.1f}s")

    def forwards_to(self, address):
        return [f for f in self.net.forwards() if f[1] == address]

    def leases_to(self, address):
        return [lease for lease in self.router.leases() if lease[2] == address] if self.router else []


def log(text):
    print(text, flush=True)


def check(condition, what):
    if not condition:
        raise LabError(what)
    log(f"ok: {what}")


def hosting_time(host):
    at, _ = host.wait_line("out", f"Hosting a game on port {PORT}", OUTCOME_TIMEOUT)
    log(f"hosting announced {at:.3f}s after the start")
    return at


def announced_first(host, hosted_at, outcome):
    """Hosting never waits for the router: it is announced before the router's answer or the deadline."""
    at, text = outcome
    log(f"the mapping's outcome came {at:.3f}s after the start: {text}")
    check(hosted_at <= at, f"hosting was announced ({hosted_at:.3f}s) before the mapping's outcome ({at:.3f}s)")


def play_through(lab, host, ns, address, seed):
    """A peer joins the host at address from the namespace, and both play a whole game."""
    peer = bot(lab.net, f"peer_{ns}", ns, lab.bot, ["--connect", address, "--port", str(PORT)], seed)
    joined, _ = host.wait_line("out", "A player joined", OUTCOME_TIMEOUT)
    log(f"the peer in {ns} joined through {address}:{PORT} ({joined:.3f}s)")
    return peer


def only_mapping_lines(host):
    """What the program writes to standard error while it maps is its own, plain lines."""
    others = [line for line in host.all("err", "") if not line.startswith("port mapping: ")]
    check(not others, f"every line on standard error starts with 'port mapping: ' (others: {others})")


def game_over(host, peer):
    for program in (peer, host):
        code = program.finish(GAME_TIMEOUT)
        check(code == 0 and program.seen("out", "RESULT "), f"{program.name} played the game to its end (exit {code})")


def mapped_case(case, lab, host, hosted_at):
    lan = HOSTS["lan"]
    outcome = wait(lambda: mapping_outcome(host), "the mapping's outcome", OUTCOME_TIMEOUT)
    announced_first(host, hosted_at, outcome)
    made = MAPPED.match(outcome[1])
    check(made is not None, f"the mapping was made: {outcome[1]!r}")
    way, port, lease, public = made.groups()
    check(way == case.way, f"made by {case.way} (the line says {way})")
    check(int(port) == PORT and int(lease) == LEASE, f"for TCP {PORT} with a lease of {LEASE} s")
    check(public == ROUTER_WAN, f"the public address is the router's, {ROUTER_WAN} (the line says {public})")
    check(lab.forwards_to(lan) == [(PORT, lan, PORT)], f"the router forwards {PORT} to {lan}:{PORT}")
    leases = lab.leases_to(lan)
    check(len(leases) == 1 and leases[0][1] == PORT, f"the router's lease file holds that mapping: {leases}")
    recorded = leases[0][4] - time.time()
    log(f"the router records {recorded:.0f} s left on the lease")
    check(LEASE - 60 < recorded <= LEASE, f"the router recorded the lease asked for, {LEASE} s")
    # The address goes from the mapper through the window's field to the bot's output: a moment later.
    shown = wait(lambda: host.seen("out", "Public address: "), "the bot to print the public address", OUTCOME_TIMEOUT)
    check(shown and shown[1].split()[2] == ROUTER_WAN, f"the bot prints 'Public address: {ROUTER_WAN}': {shown}")

    peer = play_through(lab, host, "wan", ROUTER_WAN, 2)
    wait(lambda: not lab.forwards_to(lan) and not lab.leases_to(lan), "the forwarding to go once the opponent joined",
         OUTCOME_TIMEOUT)
    removed_while_playing(lab, host, peer)
    only_mapping_lines(host)


def removed_while_playing(lab, host, peer):
    """The forwarding went while the game that came through it was still being played, and nothing is left after."""
    # The router drops the forwarding before the program's line about it is written and read.
    wait(lambda: host.seen("err", f"port mapping: removed TCP {PORT}"), "the program to say it removed the mapping",
         OUTCOME_TIMEOUT)
    log("ok: the program says it removed the mapping")
    check(peer.proc.poll() is None, "no forwarding is left while the game is still being played")
    game_over(host, peer)
    check(not lab.net.forwards() and not lab.router.leases(), "no forwarding is left once the program has ended")


def unmapped_case(case, lab, host, hosted_at):
    lan, lan2 = HOSTS["lan"], HOSTS["lan2"]
    outcome = wait(lambda: mapping_outcome(host), "the mapping's outcome", OUTCOME_TIMEOUT)
    if not case.opt_out:  # with the opt-out no router is asked, so there is no answer to come first
        announced_first(host, hosted_at, outcome)
    lines = host.all("err", "port mapping: ")
    expected = "port mapping: off" if case.opt_out else None
    check(len(lines) == 1 and (expected is None or lines[0] == expected) and not MAPPED.match(lines[0]),
          f"one line tells that there is no mapping ({expected or 'a failure'}): {lines}")
    # A mapping made on another port than asked is no use, and is taken back.
    wait(lambda: not lab.forwards_to(lan), "no forwarding to the host 2 s after the outcome", 2)
    log("ok: the router forwards nothing to the host")
    check(not host.seen("out", "Public address"), "the bot prints no public address")

    outsider = bot(lab.net, "peer_wan", "wan", lab.bot, ["--connect", ROUTER_WAN, "--port", str(PORT)], 2)
    code = outsider.finish(OUTCOME_TIMEOUT)
    check(code == 2, f"the WAN peer cannot connect through the router (exit {code}, 2 is no connection)")
    peer = play_through(lab, host, "lan2", lan, 3)
    game_over(host, peer)
    check(not lab.forwards_to(lan), "the router forwards nothing to the host after the game")
    if case.taken:
        check(lab.forwards_to(lan2) == [(PORT, lan2, PORT)], "the other host's forwarding is left as it was")
    probes = lab.net.probes()
    log(f"requests the router saw from the LAN: {probes}")
    if case.opt_out:
        check(not any(probes.values()), "nothing was sent to the router")
    elif case.router == "silent":
        check(probes["natpmp"] > 0 and probes["ssdp"] > 0, "the host asked the silent gateway, by both ways")
    only_mapping_lines(host)


def start_host(case, lab):
    """The bot hosting in the LAN, in the network the case asks for."""
    if case.taken:
        run("upnpc", "-i", "-e", "other host", "-a", "@", str(PORT), str(PORT), "TCP", str(LEASE), ns="lan2")
        check(lab.forwards_to(HOSTS["lan2"]) == [(PORT, HOSTS["lan2"], PORT)], f"the other LAN host holds {PORT} first")
    lab.net.reset_probes()  # only what the host sends counts
    args = ["--host", "--port", str(PORT)] + (["--no-port-mapping"] if case.opt_out else [])
    return bot(lab.net, "host", "lan", lab.bot, args, 1)


def run_case(name, workdir, binary):
    case = CASES[name]
    log(f"case {name}: {case.what}")
    lab = Lab(workdir, case.router, binary)
    try:
        host = start_host(case, lab)
        hosted_at = hosting_time(host)
        try:
            (mapped_case if case.way else unmapped_case)(case, lab, host, hosted_at)
        finally:
            log(f"--- host:\n{host.output()}")
    finally:
        lab.net.stop()


def main(argv):
    if argv[1:] == ["--list"]:
        print(";".join(CASES))  # a CMake list, for registering one test per case
        return 0
    name, outdir, binary = argv[1], argv[2], os.path.abspath(argv[3])
    if name not in CASES:
        print(f"unknown case {name}; cases: {', '.join(CASES)}")
        return 1
    return network.main(argv, outdir, lambda workdir: run_case(name, workdir, binary))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
