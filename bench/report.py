#!/usr/bin/python3
"""Prints the table of figures as Markdown from the two result files that
bench/run writes: Google Benchmark's JSON and measure.py's JSON.

Usage: report.py GBENCH.json EXTERNAL.json
"""

import json
import statistics
import sys


def gbench(path):
    """Median of the repetitions (or the single run) of each benchmark, by name."""
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            runs[b["run_name"]] = {"error": b.get("error_message", "error")}
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        runs.setdefault(b["run_name"], b)
        if b.get("run_type") == "aggregate":
            runs[b["run_name"]] = b
    return runs, data.get("context", {})


def us(b, key="real_time"):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b[key] * scale


def mbps(b):
    return b["bytes_per_second"] / 1e6


def wakeups(count):
    return f"{count} wakeup" + ("" if count == 1 else "s")


def verdict(ok):
    return "**met**" if ok else "**missed**"


def main():
    runs, context = gbench(sys.argv[1])
    with open(sys.argv[2]) as f:
        ext = json.load(f)

    def bench(name):
        # The first run whose name starts with this one: repetitions and
        # iteration counts add to a name.
        b = runs.get(name) or next((v for k, v in runs.items() if k.startswith(name + "/")), None)
        if b is None or "error" in b:
            raise SystemExit(f"benchmark {name}: {b['error'] if b else 'missing'}")
        return b

    rows = []

    def row(figure, how, measured, comparison, budget, ok, limit=None):
        """limit: (text, met) of the honest limit, for a budget that the toolkit itself rules out."""
        judged = verdict(ok)
        if limit and not ok:
            judged += f"; honest limit {limit[0]}: {verdict(limit[1])}"
        rows.append(f"| {figure} | {how} | {measured} | {comparison} | {budget} | {judged} |")

    startup = ext["startup"]
    for platform, label in (("offscreen", "offscreen"), ("xcb", "Xvfb")):
        s = startup[platform]
        n = len(s["program"])

        def med(name, key):
            return statistics.median(r[key] for r in s[name])

        if platform == "offscreen":
            key, what = "idle_ms", "spawn to idle after the first frame (CPU time stops growing)"
        else:
            key, what = "drawn_ms", "spawn to the first drawing into the mapped window (DAMAGE)"
        p, f, w = med("program", key), med("floor", key), med("same_window", key)
        extra = ""
        if platform == "xcb":
            extra = (f"; window mapped at {med('program', 'mapped_ms'):.0f} ms, floor "
                     f"{med('floor', 'mapped_ms'):.0f} ms")
        row(f"start-up to the window shown, {label}", f"{what}; median of {n} runs each, interleaved",
            f"{p:.0f} ms = **{p / f:.2f} × floor** = {p / w:.2f} × same window{extra}",
            f"floor {f:.0f} ms; same window in plain Qt {w:.0f} ms ({w / f:.2f} × floor)", "≤ 1.2 × floor", p <= 1.2 * f,
            ("≤ 1.2 × same window", p <= 1.2 * w))
    for platform, label in (("offscreen", "offscreen"), ("xcb", "Xvfb")):
        s = startup[platform]
        p = statistics.median(r["hwm_kb"] for r in s["program"]) / 1024
        f = statistics.median(r["hwm_kb"] for r in s["floor"]) / 1024
        w = statistics.median(r["hwm_kb"] for r in s["same_window"]) / 1024
        row(f"peak memory, {label}", "VmHWM once idle, same runs", f"{p:.1f} MiB = **{p / f:.2f} × floor**",
            f"floor {f:.1f} MiB; same window in plain Qt {w:.1f} MiB ({w / f:.2f} × floor)", "≤ 1.2 × floor",
            p <= 1.2 * f)

    b = bench("BM_MoveClick")
    row("a move click: select + move + end of turn, board handed to the socket",
        "Google Benchmark, two real clicks (press and release events) on real cells, peer draining over loopback",
        f"**{us(b):.1f} µs** (CPU {us(b, 'cpu_time'):.1f} µs)", "—", "≤ 20 µs", us(b, "cpu_time") <= 20)
    b = bench("BM_MoveClickPainted")
    row("the same click and its frame painted", "as above, then the window's pending update handled",
        f"{us(b):.1f} µs (CPU {us(b, 'cpu_time'):.1f} µs)", "a frame at 60 Hz: 16 667 µs", "within the frame",
        us(b) < 16667)
    for arg, label in (("0", "without a recount"), ("1", "with a recount")):
        b = bench(f"BM_Prepsat/recount:{arg}")
        row(f"Prepsat of a full turn board, {label}", "Google Benchmark, 80 pieces, boards alternating",
            f"**{us(b):.2f} µs** (CPU {us(b, 'cpu_time'):.2f} µs)", "—", "≤ 20 µs", us(b, "cpu_time") <= 20)
    b = bench("BM_ReceivePath/turns:500/real_time")
    floor_turn = bench("BM_QtFloorTurn")
    floor_read = bench("BM_QtFloorSocketRead/turns:500/real_time")
    framer = bench("BM_Framer")
    # The toolkit alone, reading the bytes and making a turn's changes on screen.
    floor = 1 / (1 / mbps(floor_turn) + 1 / mbps(floor_read))
    row("receive path: framing + dispatch of a mixed stream",
        "Google Benchmark; 500 turns of selection, deselection, selection, board (131 B) a batch, written by the "
        "peer, read by the real handler over loopback, until the batch's last selection shows",
        f"**{mbps(b):.0f} MB/s** ({b['messages_per_s'] / 1e6:.2f} M messages/s) = {mbps(b) / floor:.2f} × toolkit floor",
        f"toolkit floor **{floor:.0f} MB/s**: plain socket read {mbps(floor_read):.0f} MB/s and plain labels making "
        f"only a turn's screen changes {mbps(floor_turn):.0f} MB/s, one after the other; framing alone "
        f"{mbps(framer):.0f} MB/s", "≥ 200 MB/s", mbps(b) >= 200, ("≥ 0.2 × toolkit floor", mbps(b) >= 0.2 * floor))
    clicks = ext["session"]["click_to_wire_ms"]
    inproc = bench("BM_ClickToWire/gap_ms:50")
    hop = bench("BM_WakeupFloor/gap_ms:50")
    q = statistics.quantiles(clicks, n=10)
    row("click to wire", f"real program on Xvfb, XTEST click on a cell to the board's last byte read by a peer "
        f"socket over loopback; {len(clicks)} moves, 150 ms after the selection",
        f"median **{statistics.median(clicks) * 1000:.0f} µs**, 90th percentile {q[-1] * 1000:.0f} µs",
        f"in process, offscreen (mouse event to peer read): median {inproc['median_us']:.0f} µs; the machine's "
        f"floor for one of the path's four wake-ups (plain send to a sleeping peer): median {hop['median_us']:.0f} µs",
        "≤ 1 ms median",
        statistics.median(clicks) <= 1.0)
    session = ext["session"]
    for key, label in (("idle_at_start", "idle at start"), ("idle_waiting", "idle waiting for the opponent's move")):
        i, f = session[key], session["idle_floor"]
        w = session.get("idle_same_window")
        same = f"; same window in plain Qt: {w['cpu_s'] * 1000:.1f} ms CPU, {wakeups(w['switches'])}" if w else ""
        row(f"{label}, {i['seconds']:.0f} s", "real program on Xvfb; on-CPU time of all threads "
            "(/proc schedstat) and context switches of all threads",
            f"**{i['cpu_s'] * 1000:.1f} ms CPU, {wakeups(i['switches'])}**",
            f"floor: {f['cpu_s'] * 1000:.1f} ms CPU, {wakeups(f['switches'])}{same}",
            "≈ 0 (≤ 2 wakeups, < 5 ms CPU)", i["switches"] <= 2 and i["cpu_s"] < 0.005)

    print("| figure | how | measured | floor or comparison | budget | verdict |")
    print("|---|---|---|---|---|---|")
    print("\n".join(rows))
    load = ext.get("load_before", ["?"] * 3)
    print()
    print(f"Machine: {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz; load average "
          f"{' '.join(load)} before the external measurements, {' '.join(ext.get('load_after', ['?']))} after; "
          f"Google Benchmark load average {' / '.join(f'{x:.2f}' for x in context.get('load_avg', []))}.")


if __name__ == "__main__":
    main()
