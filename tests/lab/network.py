"""A home network in a bubble: a LAN, a router running miniupnpd, and a WAN.

Everything runs inside `unshare --pid --fork --mount-proc --mount --net`
(see enter_bubble), so the namespaces, links and processes vanish with the
test however it ends. The bubble's own network namespace is the router; the
LAN hosts and the WAN are named namespaces joined to it by veth pairs. Only
documentation addresses are used, and nothing leaves the bubble.
"""

import os
import shutil
import subprocess
import sys
import time
import uuid

SKIP = 77
INSIDE = "TARVENKA_LAB_INSIDE"
# Set by CI, where the lab must run: a skip is then a failure.
REQUIRED = "TARVENKA_LAB_REQUIRED"
STUND = "/usr/local/lib/tarvenka-lab/stun/usr/sbin/stund"
TOOLS = ("ip", "nft", "miniupnpd", "upnpc", "natpmpc")

LAN_PREFIX = "203.0.113"
ROUTER_LAN = f"{LAN_PREFIX}.1"
ROUTER_WAN = "198.51.100.1"
# The WAN namespace holds the peer and the STUN server, which needs two addresses.
WAN_PEER, WAN_SECOND = "198.51.100.2", "198.51.100.3"
# The LAN hosts: the one that hosts the game, and a second one.
HOSTS = {"lan": f"{LAN_PREFIX}.10", "lan2": f"{LAN_PREFIX}.11"}
# Fixed, so that a silent gateway can drop it as it drops the other two.
UPNP_HTTP_PORT = 5000
# What a LAN host sends the router to ask for a mapping, counted in the router.
PROBES = {"natpmp": "udp dport 5351", "ssdp": "udp dport 1900", "upnp_http": f"tcp dport {UPNP_HTTP_PORT}"}


class LabError(Exception):
    pass


def run(*args, ns=None, check=True, timeout=30, input=None):
    command = (["ip", "netns", "exec", ns] if ns else []) + list(args)
    done = subprocess.run(command, capture_output=True, text=True, timeout=timeout, input=input)
    if check and done.returncode != 0:
        raise LabError(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
    return done


def wait(condition, what, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise LabError(f"timed out after {timeout:.0f}s waiting for {what}")
        time.sleep(interval)


def skip(reason):
    """Where the lab cannot run: a skip for CTest, a failure where the lab is required."""
    if os.environ.get(REQUIRED):
        print(f"FAIL: the lab is required here ({REQUIRED} is set), but {reason}", flush=True)
        return 1
    print(f"SKIP: {reason}", flush=True)
    return SKIP


def enter_bubble(argv):
    """Runs this script again inside a bubble of its own, or gives the exit status of why it cannot.

    Gives None inside the bubble."""
    if os.environ.get(INSIDE):
        return None
    if os.geteuid() != 0:
        return skip("the lab needs root for its network namespaces")
    absent = [tool for tool in TOOLS if not shutil.which(tool)] + ([] if os.access(STUND, os.X_OK) else [STUND])
    if absent:
        print(f"FAIL: {', '.join(absent)} not installed (tools/install-deps installs them)", flush=True)
        return 1
    probe = subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "--mount", "--net", "true"],
                           capture_output=True, text=True)
    if probe.returncode != 0:
        return skip(f"the kernel refuses the namespaces: {probe.stderr.strip()}")
    # In place of this process, so that a test runner that kills the test kills
    # unshare, which takes the whole bubble with it.
    command = ["unshare", "--pid", "--fork", "--kill-child", "--mount-proc", "--mount", "--net",
               sys.executable] + argv
    sys.stdout.flush()
    os.execvpe("unshare", command, dict(os.environ, **{INSIDE: "1"}))


class Network:
    """The bubble's namespaces and links; `gateway` gives the LAN hosts a default route."""

    def __init__(self, workdir, gateway=True):
        self.workdir = workdir
        os.makedirs("/run/netns", exist_ok=True)
        run("mount", "-t", "tmpfs", "tmpfs", "/run/netns")
        run("ip", "link", "set", "lo", "up")
        run("sysctl", "-qw", "net.ipv4.ip_forward=1")
        run("ip", "link", "add", "lan0", "type", "bridge")
        run("ip", "addr", "add", f"{ROUTER_LAN}/24", "dev", "lan0")
        run("ip", "link", "set", "lan0", "up")
        for ns, address in HOSTS.items():
            run("ip", "netns", "add", ns)
            run("ip", "link", "add", f"v-{ns}", "type", "veth", "peer", "name", "eth0", "netns", ns)
            run("ip", "link", "set", f"v-{ns}", "master", "lan0", "up")
            self._host(ns, [address], ROUTER_LAN if gateway else None)
        run("ip", "netns", "add", "wan")
        run("ip", "link", "add", "wan0", "type", "veth", "peer", "name", "eth0", "netns", "wan")
        run("ip", "addr", "add", f"{ROUTER_WAN}/24", "dev", "wan0")
        run("ip", "link", "set", "wan0", "up")
        self._host("wan", [WAN_PEER, WAN_SECOND], None)
        self.processes = []

    def _host(self, ns, addresses, gateway):
        run("ip", "link", "set", "lo", "up", ns=ns)
        for address in addresses:
            run("ip", "addr", "add", f"{address}/24", "dev", "eth0", ns=ns)
        run("ip", "link", "set", "eth0", "up", ns=ns)
        if gateway:
            run("ip", "route", "add", "default", "via", gateway, ns=ns)

    def firewall(self, silent):
        """The router's tables, laid out as miniupnpd expects them; a silent router drops the requests.

        Where the bridge hands its frames to the firewall (br_netfilter), the
        LAN's own traffic passes the forward chain too, from lan0 to lan0."""
        verdict = " drop" if silent else ""
        counters = "\n".join(f"counter {name} {{}}" for name in PROBES)
        probes = "\n".join(f'iifname "lan0" {match} counter name {name}{verdict}' for name, match in PROBES.items())
        # Counted before routing: the SSDP search goes to a multicast group that
        # the router joins only while miniupnpd runs.
        rules = f"""
table inet filter {{
  {counters}
  chain probes {{ type filter hook prerouting priority -300; policy accept;
    {probes}
  }}
  chain forward {{ type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "lan0" oifname "wan0" accept
    iifname "lan0" oifname "lan0" accept
    jump miniupnpd
  }}
  chain miniupnpd {{ }}
  chain prerouting {{ type nat hook prerouting priority dstnat; policy accept;
    jump prerouting_miniupnpd
  }}
  chain postrouting {{ type nat hook postrouting priority srcnat; policy accept;
    jump postrouting_miniupnpd
    oifname "wan0" masquerade
  }}
  chain prerouting_miniupnpd {{ }}
  chain postrouting_miniupnpd {{ }}
}}
"""
        run("nft", "-f", "-", input=rules)

    def probes(self):
        """How many packets of each kind the LAN sent the router to ask for a mapping."""
        out = run("nft", "list", "counters", "table", "inet", "filter").stdout
        counts, name = {}, None
        for line in out.splitlines():
            words = line.split()
            if words[:1] == ["counter"]:
                name = words[1]
            elif words[:1] == ["packets"] and name:
                counts[name] = int(words[1])
        return counts

    def reset_probes(self):
        run("nft", "reset", "counters", "table", "inet", "filter")

    def forwards(self):
        """The router's port forwards, as (external port, LAN address, LAN port)."""
        out = run("nft", "list", "chain", "inet", "filter", "prerouting_miniupnpd").stdout
        found = []
        for line in out.splitlines():
            words = line.split()
            if "dnat" in words and "dport" in words:
                port = int(words[words.index("dport") + 1])
                address, _, lan_port = words[-1].rpartition(":")
                found.append((port, address, int(lan_port)))
        return found

    def start(self, name, command, ns=None, env=None):
        """A process of the lab, its output in the work folder."""
        log = open(os.path.join(self.workdir, f"{name}.log"), "w")
        full = (["ip", "netns", "exec", ns] if ns else []) + list(command)
        proc = subprocess.Popen(full, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env)
        self.processes.append(proc)
        return proc

    def stop(self):
        for proc in self.processes:
            if proc.poll() is None:
                proc.terminate()
        for proc in self.processes:
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()


class Router:
    """miniupnpd between lan0 and wan0, learning its public address from stund in the WAN."""

    def __init__(self, net, upnp, natpmp):
        self.net = net
        self.lease_file = os.path.join(net.workdir, "leases")
        self.log_path = os.path.join(net.workdir, "miniupnpd.log")
        config = os.path.join(net.workdir, "miniupnpd.conf")
        with open(config, "w") as f:
            f.write(f"""ext_ifname=wan0
listening_ip=lan0
port={UPNP_HTTP_PORT}
enable_upnp={'yes' if upnp else 'no'}
enable_natpmp={'yes' if natpmp else 'no'}
secure_mode=yes
system_uptime=yes
lease_file={self.lease_file}
uuid={uuid.uuid4()}
ext_perform_stun=yes
ext_stun_host={WAN_PEER}
allow 1024-65535 {LAN_PREFIX}.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
""")
        net.start("stund", [STUND, "-h", WAN_PEER, "-a", WAN_SECOND], ns="wan")
        # miniupnpd asks once at its start, and a question unanswered costs it 3 s.
        wait(lambda: run("ss", "-Hlun", "sport = :3478", ns="wan").stdout.strip(), "stund to listen", timeout=10)
        self.proc = net.start("miniupnpd", ["miniupnpd", "-f", config, "-d", "-P",
                                            os.path.join(net.workdir, "miniupnpd.pid")])
        # Ready once it has learnt its public address and listens for requests.
        wait(lambda: self._ready(upnp, natpmp), "miniupnpd to be ready", timeout=20, interval=0.1)

    def _ready(self, upnp, natpmp):
        if self.proc.poll() is not None:
            raise LabError(f"miniupnpd ended with {self.proc.returncode}: {self.log()[-2000:]}")
        log = self.log()
        if "Port forwarding is impossible" in log:
            raise LabError("miniupnpd refuses to forward: its STUN check failed")
        return ("Port forwarding is now enabled" in log and (not upnp or "HTTP listening on port" in log)
                and (not natpmp or "Listening for NAT-PMP" in log))

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def leases(self):
        """The lease file's entries: (protocol, external port, LAN address, LAN port, expiry, description)."""
        try:
            with open(self.lease_file) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        entries = []
        for line in lines:
            proto, port, address, lan_port, expiry, description = line.split(":", 5)
            entries.append((proto, int(port), address, int(lan_port), int(expiry), description))
        return entries


def main(argv, outdir, body):
    """Runs body(outdir) inside a bubble of its own; gives the exit status for the test runner."""
    status = enter_bubble(argv)
    if status is not None:
        return status
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    try:
        body(outdir)
    except (LabError, OSError, subprocess.SubprocessError) as error:
        print(f"FAIL: {error}\n(the lab's logs are in {outdir})", flush=True)
        return 1
    print("PASS", flush=True)
    return 0
