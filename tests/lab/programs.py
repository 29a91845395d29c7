"""The programs of a lab case: bots in the lab's namespaces, their lines timed as they come."""

import os
import re
import select
import subprocess
import threading
import time

from network import LabError, wait

# Short games: the random level, no pauses, a cap on the turns.
FAST = ["--level", "random", "--delay-ms", "5", "--reveal-ms", "0", "--max-turns", "300"]
MAPPED = re.compile(r"port mapping: (NAT-PMP|UPnP|Windows) forwards TCP (\d+) for (\d+) s, public address (.+)$")


class Program:
    """A program in a namespace; every line of its stdout and stderr, with the time it came since the start.

    One thread reads both streams as they come, so that lines of the two
    keep the order the program wrote them in, to the precision of that read."""

    def __init__(self, net, name, ns, command, env=None):
        self.name = name
        self.lines = []  # (seconds since the start, "out" or "err", text)
        self.lock = threading.Lock()
        self.log_path = os.path.join(net.workdir, f"{name}.log")
        runtime = os.path.join(net.workdir, f"runtime_{name}")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(env or os.environ, XDG_RUNTIME_DIR=runtime)
        self.started = time.monotonic()
        self.proc = subprocess.Popen(["ip", "netns", "exec", ns] + command, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env)
        net.processes.append(self.proc)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        streams = {self.proc.stdout.fileno(): "out", self.proc.stderr.fileno(): "err"}
        partial = {fd: b"" for fd in streams}
        with open(self.log_path, "w") as log:
            while streams:
                for fd in select.select(list(streams), [], [])[0]:
                    chunk = os.read(fd, 65536)
                    at = time.monotonic() - self.started
                    if not chunk:
                        del streams[fd]
                        continue
                    *whole, partial[fd] = (partial[fd] + chunk).split(b"\n")
                    with self.lock:
                        for line in whole:
                            # A Windows program under Wine ends its lines with CR LF.
                            text = line.rstrip(b"\r").decode(errors="replace")
                            self.lines.append((at, streams[fd], text))
                            log.write(f"[{at:7.3f} {streams[fd]}] {text}\n")
                            log.flush()

    def seen(self, stream, prefix):
        """The first line of the stream that starts with prefix, as (time, text), or None."""
        with self.lock:
            return next(((at, text) for at, s, text in self.lines if s == stream and text.startswith(prefix)), None)

    def all(self, stream, prefix):
        with self.lock:
            return [text for _, s, text in self.lines if s == stream and text.startswith(prefix)]

    def wait_line(self, stream, prefix, timeout):
        def found():
            line = self.seen(stream, prefix)
            if not line and self.proc.poll() is not None:
                self.reader.join(timeout=5)
                line = self.seen(stream, prefix)
                if not line:
                    raise LabError(f"{self.name} ended ({self.proc.returncode}) before writing {prefix!r}")
            return line

        return wait(found, f"{self.name} to write {prefix!r}", timeout)

    def finish(self, timeout):
        try:
            self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise LabError(f"{self.name} did not end within {timeout:.0f}s") from None
        self.reader.join(timeout=5)
        return self.proc.returncode

    def output(self):
        with self.lock:
            return "\n".join(f"[{at:7.3f} {s}] {text}" for at, s, text in self.lines)


def bot(net, name, ns, binary, args, seed):
    return Program(net, name, ns, [binary] + args + FAST + ["--seed", str(seed)])


def mapping_outcome(program):
    """The first line of the program's port mapping that tells how it ended (not one that says it removed)."""
    with program.lock:
        return next(((at, text) for at, s, text in program.lines
                     if s == "err" and text.startswith("port mapping: ") and not text.startswith("port mapping: removed")),
                    None)
