#!/usr/bin/python3
"""Prints the Windows table of figures as Markdown from the result file that
bench/run-windows writes (measure_windows.py's JSON).

Usage: report_windows.py WINDOWS.json
"""

import json
import os
import statistics
import sys

MB = 1_000_000
MIB = 1024 * 1024


def verdict(ok):
    return "**met**" if ok else "**missed**"


def kib(size):
    return f"{size / 1024:.0f} KiB"


def main():
    with open(sys.argv[1]) as f:
        res = json.load(f)
    n = res["runs"]
    rows = []

    def row(figure, how, measured, comparison, budget, judged):
        rows.append(f"| {figure} | {how} | {measured} | {comparison} | {budget} | {judged} |")

    # The budget is against the floor with the program's manifest: the look of
    # the running Windows costs the same whoever asks for it.
    budget = "≤ 1.2 × styled floor"

    start = {name: statistics.median(ms) for name, ms in res["startup_ms"].items()}
    spread = {name: (min(ms), max(ms)) for name, ms in res["startup_ms"].items()}
    ratio, styled = start["program"] / start["floor"], start["program"] / start["styled_floor"]
    row("start-up to the window shown, Wine on Xvfb",
        f"spawn of `wine PROGRAM.exe` to the MapNotify of its top-level window; one persistent wineserver; "
        f"median of {n} runs each, interleaved",
        f"{start['program']:.0f} ms = **{styled:.2f} × styled floor** = {ratio:.2f} × floor "
        f"(runs {spread['program'][0]:.0f}–{spread['program'][1]:.0f} ms)",
        f"styled floor {start['styled_floor']:.0f} ms (runs {spread['styled_floor'][0]:.0f}–"
        f"{spread['styled_floor'][1]:.0f} ms); floor {start['floor']:.0f} ms (runs {spread['floor'][0]:.0f}–"
        f"{spread['floor'][1]:.0f} ms)",
        budget, verdict(styled <= 1.2))

    def peak(name, key):
        return statistics.median(r[key] for r in res["peak"][name])

    ws = {name: peak(name, "peak_working_set") for name in res["peak"]}
    ratio, styled = ws["program"] / ws["floor"], ws["program"] / ws["styled_floor"]
    # Wine reports the process's VmHWM as its peak working set: how far apart the two were.
    apart = max(abs(r["peak_working_set"] - r["vm_hwm_kb"] * 1024) for runs in res["peak"].values() for r in runs)
    row("peak working set",
        f"PeakWorkingSetSize (GetProcessMemoryInfo) once the window is shown and the program settled; "
        f"median of {n} runs each, interleaved; VmHWM of the process read at the same moment differed by at most "
        f"{apart / 1024:.0f} KiB",
        f"{ws['program'] / MIB:.1f} MiB = **{styled:.2f} × styled floor** = {ratio:.2f} × floor",
        f"styled floor {ws['styled_floor'] / MIB:.1f} MiB ({ws['styled_floor'] / ws['floor']:.2f} × floor); floor "
        f"{ws['floor'] / MIB:.1f} MiB",
        budget, verdict(styled <= 1.2))

    cpu = {name: peak(name, "cpu_ms") for name in res["peak"]}
    row("processor time to settle", "on-CPU time of all the program's threads (/proc schedstat) from its start "
        "until 300 ms pass without any; same runs",
        f"{cpu['program']:.0f} ms = {cpu['program'] / cpu['floor']:.2f} × floor = "
        f"{cpu['program'] / cpu['styled_floor']:.2f} × styled floor",
        f"floor {cpu['floor']:.0f} ms; styled floor {cpu['styled_floor']:.0f} ms", "—", "—")

    sizes = res["sizes"]
    floor_exe = sizes["tarvenka_floor_win32.exe"]["bytes"]
    for name, how, budget in (("Tarvenka.exe", "bytes on disk; stripped, statically linked", 2),
                              ("installer", "bytes on disk; NSIS, solid LZMA, both programs and the README", 3)):
        size = sizes[name]["bytes"]
        row(f"size of {sizes[name]['file']}", how,
            f"**{kib(size)}** ({size} bytes)", f"floor program {kib(floor_exe)}" if name == "Tarvenka.exe" else "—",
            f"≤ {budget} MB", verdict(size <= budget * MB))
    for name in ("tarvenka-bot.exe", "zip"):
        size = sizes[name]["bytes"]
        row(f"size of {sizes[name]['file']}", "bytes on disk", f"{kib(size)} ({size} bytes)", "—", "—", "—")

    print("| figure | how | measured | floor or comparison | budget | verdict |")
    print("|---|---|---|---|---|---|")
    print("\n".join(rows))
    print()
    print(f"Machine: {os.cpu_count()} CPUs; {res['wine']}; load average {' '.join(res['load_before'])} before the "
          f"runs, {' '.join(res['load_after'])} after.")


if __name__ == "__main__":
    main()
