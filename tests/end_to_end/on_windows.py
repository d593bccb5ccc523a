"""What only Windows does, against Wine's real calls."""

import os
import re
import signal
import subprocess
import termios
import time
from subprocess import PIPE

from harness import COMMAND, MISSING, NOT_FOUND, PATIENCE, PROGRAM, WINE, Test

PARTNER = [*WINE, PROGRAM.parent / "tests" / "partner.exe"]
SETTLE_SECONDS = 3  # Nothing tells when Wine's console has noticed keys or a hang-up.


def is_being_read(screen):
    """Wine takes over line editing from the terminal at a program's first console read."""
    local_modes = termios.tcgetattr(screen.terminal)[3]
    return not local_modes & termios.ICANON


class WindowsTest(Test):
    def partner(self, *arguments):
        """Starts the partner in a role that lasts until its standard input is closed."""
        process = self.start([*PARTNER, *arguments], stdin=PIPE, stdout=PIPE)
        self.assertEqual(process.stdout.readline(), b"ready\n")
        return process

    def check_typing(self, keys, text, command=COMMAND):
        """Types one line at CON, which must then equal the line `text` in a file."""
        line = f"{text}\r".encode()
        arguments = [self.file("f", line), "CON"]
        shield = ["sh", "-c", 'trap "" HUP; "$@"; exit', "sh"]
        process, screen = self.on_terminal(arguments, [*shield, *command], stdout=PIPE)
        # Wine has no key that ends the input, but its reads come back empty after a hang-up.
        # A read that is waiting at that moment would fail, so the program is held meanwhile.
        screen.wait_until(lambda: is_being_read(screen))
        find = ["pgrep", "--pgroup", str(process.pid), "--exact", PROGRAM.name]
        reader = int(subprocess.check_output(find))
        os.kill(reader, signal.SIGSTOP)
        screen.type(keys)
        time.sleep(SETTLE_SECONDS)
        screen.terminal.close()
        time.sleep(SETTLE_SECONDS)
        os.kill(reader, signal.SIGCONT)
        self.assertEqual(process.communicate(timeout=PATIENCE)[0], b"2\t" + line + b"\n")
        self.assertEqual(process.returncode, 0)


class Files(WindowsTest):
    def test_files_that_another_process_is_writing(self):
        self.partner("share", self.file("shared", b"a\na"))
        self.partner("lock", self.file("locked", b"a"))
        self.check(["shared", "locked"], [b"2\ta"], b"open locked: Sharing violation.\n")

    def test_a_named_pipe(self):
        name = rf"\\.\pipe\repeats-{os.getpid()}"
        writer = self.partner("pipe", name)
        writer.stdin.write(b"abc\n" * 2000)
        writer.stdin.close()
        self.check([name], [b"2000\tabc"])

    def test_devices_drives_and_folders(self):
        errors = (
            b"read C:: Invalid function.\n"
            b"read C:\\windows\\: Invalid function.\n"
            b"open no/file: Path not found.\n"
        )
        self.check(["NUL", "C:", "C:\\windows\\", "no/file", "NUL"], [b"2\t"], errors)

    def test_con_is_decoded_in_its_own_code_page_and_decomposed(self):
        self.check_typing("café\r", "cafe\u0301")


class Processes(WindowsTest):
    def test_an_unpaired_surrogate(self):
        errors = "open \ufffda\ufffd😀\ufffd: ".encode() + NOT_FOUND + b"\n"
        self.check([], errors=errors, command=[*PARTNER, "surrogates", PROGRAM])

    def test_a_missing_standard_handle(self):
        arguments = [PROGRAM, self.file("f", b"a\na"), "missing"]
        self.check(arguments, errors=MISSING, command=[*PARTNER, "no-output"])
        self.check(arguments, [b"2\ta"], command=[*PARTNER, "no-error"])

    def test_con_in_utf8(self):
        self.check_typing("é€Ж\r", "é€Ж", [*PARTNER, "utf8", PROGRAM])

    def test_the_interrupt_key(self):
        name = self.file("f", b"a\na")
        process, screen = self.on_terminal([name, "CON"], stdout=PIPE)
        screen.wait_until(lambda: is_being_read(screen))
        screen.type("\x03")
        self.assertEqual(process.communicate(timeout=PATIENCE)[0], b"")
        self.assertEqual(process.returncode, 2)

    def test_the_break_key_is_taken_and_closing_is_left_to_windows(self):
        for event, taken in ("break", True), ("close", False):
            name = rf"\\.\pipe\repeats-{os.getpid()}-{event}"
            self.partner("pipe", name)
            command = [*PARTNER, event, PROGRAM, "missing", name]
            process = self.start(command, stdin=PIPE, stdout=PIPE, stderr=PIPE)
            self.assertEqual(process.stderr.readline(), MISSING)
            self.assertEqual(process.communicate(timeout=PATIENCE), (b"", b""))
            self.assertEqual(process.returncode == 2, taken)


class Product(Test):
    def test_is_a_plain_32_bit_console_program(self):
        headers = subprocess.check_output(["i686-w64-mingw32-objdump", "-p", PROGRAM], text=True)
        self.assertIn("file format pei-i386", headers)
        self.assertIn("(Windows CUI)", headers)
        large_address_aware = 0x20
        flags = int(re.search(r"^Characteristics (\w+)", headers, re.MULTILINE)[1], 16)
        self.assertEqual(flags & large_address_aware, 0)
        self.assertCountEqual(
            re.findall(r"DLL Name: (\S+)", headers),
            ["ADVAPI32.dll", "KERNEL32.dll", "msvcrt.dll", "SHELL32.dll"],
        )

    def test_a_file_beyond_the_address_space(self):
        os.truncate(self.file("sparse", b""), 1_100_000_000)
        self.check(["sparse"], errors=b"out of memory\n", status=2)
