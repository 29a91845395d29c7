"""How long hosting takes behind each router of the port mapping lab, beside no router at all.

    bench/lab_hosting.py BOT [RUNS]      (as root; RUNS defaults to 5)

Each measurement is a fresh bubble (tests/lab): the case's network and
router, then the bot started with --host. Measured from the start of the
bot to its line "Hosting a game on port", and to the first line that tells
the mapping's outcome. Prints a Markdown table: median, min and max of each,
and the case's hosting time less that of the run without a router.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lab"))
import case
import network
from network import wait
from programs import mapping_outcome

BASELINE = "no_router"


def measure_one(name, binary, workdir):
    """In the bubble: one start of the host; prints its two times as JSON."""
    lab = case.Lab(workdir, case.CASES[name].router, binary)
    try:
        host = case.start_host(case.CASES[name], lab)
        hosted_at = case.hosting_time(host)
        outcome = wait(lambda: mapping_outcome(host), "the mapping's outcome", case.OUTCOME_TIMEOUT)
        print("RESULT " + json.dumps({"hosting": hosted_at, "outcome": outcome[0], "line": outcome[1]}), flush=True)
    finally:
        lab.net.stop()


def run_one(name, binary):
    with tempfile.TemporaryDirectory(prefix="lab_bench_") as workdir:
        done = subprocess.run([sys.executable, __file__, "--one", name, binary, workdir], capture_output=True,
                              text=True, timeout=300)
    for line in done.stdout.splitlines():
        if line.startswith("RESULT "):
            return json.loads(line[len("RESULT "):])
    raise SystemExit(f"{name}: no measurement (exit {done.returncode}):\n{done.stdout}{done.stderr}")


def spread(values):
    return f"{statistics.median(values):.3f} ({min(values):.3f}–{max(values):.3f})"


def main(argv):
    if argv[1:2] == ["--one"]:
        name, binary, workdir = argv[2:5]
        return network.main(argv, os.path.join(workdir, "lab"), lambda outdir: measure_one(name, binary, outdir))
    binary, runs = os.path.abspath(argv[1]), int(argv[2]) if len(argv) > 2 else 5
    times = {name: [] for name in case.CASES}
    for run in range(runs):
        for name in case.CASES:
            times[name].append(run_one(name, binary))
            print(f"run {run + 1}/{runs} {name}: {times[name][-1]}", file=sys.stderr, flush=True)
    base = statistics.median(t["hosting"] for t in times[BASELINE])
    print(f"Hosting time of `tarvenka-bot --host` per lab case, {runs} runs each, in seconds: median (min–max)\n")
    print("| case | start to 'Hosting a game' | beside no router (median) | start to the mapping's outcome |")
    print("|---|---|---|---|")
    for name, samples in times.items():
        hosting = [t["hosting"] for t in samples]
        print(f"| {name} | {spread(hosting)} | {statistics.median(hosting) - base:+.3f} | "
              f"{spread([t['outcome'] for t in samples])} |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
