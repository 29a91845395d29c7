#!/usr/bin/python3
"""Counts what a Windows program asks of the system to bring up its window,
under Wine on a private Xvfb: the calls it makes into Wine's DLLs (relay
trace, calls from the program's own module only) and the requests its
process sends to Wine's server (the server's own trace). Unlike a timing,
the counts do not depend on the load of the machine.

Usage: count_calls.py PROGRAM.exe [PROGRAM.exe ...] [--top N]
(bench/windows/count_calls.py build/windows/Tarvenka.exe
 build/windows/tarvenka_floor_win32_styled.exe for the program and its floor)

Each program runs until its window is mapped and it has used no processor
time for a while, then it is ended; what it did until then is counted.
"""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
from measure_windows import MapWatcher, fresh_prefix, settle
from xharness import Display, stop

# The window system and drawing: what the program asks to bring up a window.
RELAY_CALL = re.compile(r"^[0-9a-f]+:Call (user32|gdi32|comctl32|uxtheme)\.(\w+)\(")
SERVER_REQUEST = re.compile(r"^([0-9a-f]+): (\w+)\(")
SERVER_THREAD = re.compile(r"^([0-9a-f]+): (?:init_first_thread|init_thread)\( unix_pid=(\d+)")


def module(exe):
    return os.path.splitext(os.path.basename(exe))[0]


def run(exe, env, watcher, trace):
    """Runs exe until it has settled, its relay trace in trace; its unix pid."""
    watcher.drain()
    with open(trace, "w") as log:
        proc = subprocess.Popen(["wine", exe], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=log)
        try:
            watcher.wait_map(timeout=300)
            settle(proc.pid, timeout=300)
            return proc.pid
        finally:
            stop(proc)
            time.sleep(0.5)


def relay_counts(trace):
    """Window-system and drawing calls made by the program's own module, per function."""
    counts = collections.Counter()
    with open(trace, errors="replace") as f:
        for line in f:
            if found := RELAY_CALL.match(line):
                counts[f"{found.group(1)}.{found.group(2)}"] += 1
    return counts


def server_counts(trace, pid):
    """Requests of the threads of the Unix process pid, per request."""
    threads = set()
    counts = collections.Counter()
    with open(trace, errors="replace") as f:
        for line in f:
            started = SERVER_THREAD.match(line)
            if started and int(started.group(2)) == pid:
                threads.add(started.group(1))
            found = SERVER_REQUEST.match(line)
            if found and found.group(1) in threads:
                counts[found.group(2)] += 1
    return counts


def main():
    args = sys.argv[1:]
    top = 25
    if "--top" in args:
        at = args.index("--top")
        top = int(args[at + 1])
        del args[at:at + 2]
    tmp = tempfile.mkdtemp(prefix="tarvenka_count_calls_")
    display = Display(tmp)
    env = dict(os.environ, DISPLAY=display.name, WINEPREFIX=os.path.join(tmp, "prefix"), WINEDEBUG="-all")
    server_log = os.path.join(tmp, "server.log")
    try:
        fresh_prefix(env)
        # Only the program's own calls: Wine's DLLs call one another a lot.
        modules = ";".join(module(exe) for exe in args)
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayFromInclude", "/d", modules,
                        "/f"], env=env, check=True, capture_output=True, timeout=120)
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)
        with open(server_log, "w") as log:
            server = subprocess.Popen(["wineserver", "-f", "-p", "-d1"], env=env, stdout=log, stderr=log)
        watcher = MapWatcher(display.name)
        relay_env = dict(env, WINEDEBUG="+relay")
        results = {}
        for exe in args:
            # Once untraced: the first run of a program fills Wine's caches.
            run(exe, env, watcher, os.devnull)
            start = os.path.getsize(server_log)
            pid = run(exe, env, watcher, os.devnull)
            with open(server_log, errors="replace") as f:
                f.seek(start)
                part = os.path.join(tmp, module(exe) + ".server")
                with open(part, "w") as out:
                    out.write(f.read())
            relay = os.path.join(tmp, module(exe) + ".relay")
            run(exe, relay_env, watcher, relay)
            results[exe] = (relay_counts(relay), server_counts(part, pid))
        for exe, (relay, requests) in results.items():
            print(f"## {exe}: {sum(relay.values())} window-system and drawing calls, "
                  f"{sum(requests.values())} server requests")
            print("calls:", ", ".join(f"{name} {n}" for name, n in relay.most_common(top)))
            print("requests:", ", ".join(f"{name} {n}" for name, n in requests.most_common(top)))
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if "server" in locals():
            stop(server)
        display.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
