"""Runs the build that the environment variable REPEATS names."""

import collections
import fcntl
import os
import re
import select
import struct
import subprocess
import tempfile
import termios
import time
import unittest
from pathlib import Path

PROGRAM = Path(os.environ["REPEATS"]).resolve()
WINDOWS = PROGRAM.suffix == ".exe"
WINE = [Path(__file__).resolve().parents[2] / "scripts" / "wine", "run"]
COMMAND = [*WINE, PROGRAM] if WINDOWS else [PROGRAM]
PATIENCE = 120  # seconds

NOT_FOUND = b"File not found." if WINDOWS else b"No such file or directory"
MISSING = b"open missing: " + NOT_FOUND + b"\n"


def report_of(*contents):
    """The report lines that files with these contents should give, counted independently."""
    counts = collections.Counter(line for content in contents for line in content.split(b"\n"))
    return [b"%d\t%s" % (count, line) for line, count in counts.items() if count > 1]


class Test(unittest.TestCase):
    """Each test runs in an empty directory of its own."""

    def setUp(self):
        os.chdir(self.enterContext(tempfile.TemporaryDirectory()))
        self.addCleanup(os.chdir, Path(__file__).parent)

    def file(self, name, content):
        Path(os.fsdecode(name)).write_bytes(content)
        return name

    def check(self, arguments, report=(), errors=b"", status=0, command=COMMAND, **options):
        """Runs the program. `report` lists the lines expected, in any order, without line feeds."""
        options = {"stdout": subprocess.PIPE, "stderr": subprocess.PIPE, "input": b"", **options}
        result = subprocess.run([*command, *arguments], timeout=PATIENCE, check=False, **options)
        self.assertEqual((result.returncode, result.stderr or b""), (status, errors))
        *lines, unended = (result.stdout or b"").split(b"\n")
        self.assertEqual(unended, b"")
        found, expected = collections.Counter(lines), collections.Counter(report)
        self.assertEqual(
            ([*found - expected][:5], [*expected - found][:5]), ([], []), "unexpected, missing"
        )

    def start(self, command, **options):
        """Starts a process that cannot outlive the test."""
        process = self.enterContext(subprocess.Popen(command, **options))
        self.addCleanup(process.kill)
        return process

    def on_terminal(self, arguments, command=COMMAND, **streams):
        """Starts the program on a pseudo-terminal, and returns the process and the screen."""
        master, slave = os.openpty()
        screen = Screen(self.enterContext(open(master, "r+b", buffering=0)))
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("4H", 50, 200, 0, 0))
        streams = {"stdin": slave, "stdout": slave, "stderr": slave, **streams}
        process = self.start(["setsid", "--ctty", *command, *arguments], **streams)
        os.close(slave)
        return process, screen


class Screen:
    """The user's side of a pseudo-terminal."""

    def __init__(self, terminal):
        self.terminal = terminal
        self.received = b""

    def type(self, keys):
        self.terminal.write(keys.encode())

    def text(self):
        """What has been shown, without white space, which Wine draws by moving the cursor."""
        shown = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\s", b"", self.received)
        return shown.decode(errors="backslashreplace")

    def wait_for(self, text):
        self.wait_until(lambda: "".join(text.split()) in self.text())

    def wait_until(self, condition):
        deadline = time.monotonic() + PATIENCE
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(f"waited in vain; the screen got {self.received[-500:]!r}")
            if select.select([self.terminal], [], [], 0.01)[0]:
                try:
                    self.received += self.terminal.read(65536)
                except OSError:  # The program has gone, and nothing more will come.
                    deadline = 0
