"""What only Windows does, against Wine's real calls."""

import os
import re
import subprocess
import termios
from subprocess import PIPE

from harness import COMMAND, MISSING, NOT_FOUND, PATIENCE, PROGRAM, WINE, Test

PARTNER = [*WINE, PROGRAM.parent / "tests" / "partner.exe"]
ON_MODEL_CONSOLE = [*WINE, PROGRAM.parent / "tests" / "on_model_console.exe"]


def is_being_read(screen):
    """Wine takes over line editing from the terminal at a program's first console read."""
    local_modes = termios.tcgetattr(screen.terminal)[3]
    return not local_modes & termios.ICANON


class WindowsTest(Test):
    def partner(self, *arguments):
        """Starts the partner, and waits until it has opened its file or pipe."""
        process = self.start([*PARTNER, *arguments], stdin=PIPE, stdout=PIPE)
        self.assertEqual(process.stdout.readline(), b"ready\n")
        return process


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


class Console(WindowsTest):
    def check_typing(self, arguments, report, errors=b"", status=0, command=COMMAND, **options):
        """Like `check`, for a run that has a console."""
        process, _ = self.on_terminal(arguments, command, stdout=PIPE, stderr=PIPE, **options)
        output, found_errors = process.communicate(timeout=PATIENCE)
        self.assertEqual((process.returncode, found_errors), (status, errors))
        self.assertCountEqual(output.split(b"\n"), [*report, b""])

    def test_con_is_decoded_in_its_own_code_page_and_decomposed_if_that_allows(self):
        for code_page, keys, text in ("437", "café", "cafe\u0301"), ("65001", "é€Ж", "é€Ж"):
            with self.subTest(code_page):
                # The pipe shows the partner whose console to type at, and reads as an empty file.
                pipe = rf"\\.\pipe\repeats-{os.getpid()}-{code_page}"
                self.partner("type", pipe, code_page, f"{keys}\r\x1a\r")
                line = f"{text}\r".encode()
                self.check_typing([self.file("f", line), pipe, "CON"], [b"2\t" + line, b"2\t"])

    def test_how_typing_ends_on_a_model_of_the_windows_console(self):
        # name: (the keys, the report, the errors, the status)
        cases = {
            "the interrupt key": ("a\r\n\x03", [], b"", 2),
            "Ctrl-Z drops its line": ("a\r\n\x1ab\r\na\r\n", [b"3\ta\r"], b"", 0),
            "Ctrl-Z inside": ("b\x1a\r\n" * 2 + "\x1a\r\n", [b"2\ta\r", b"2\tb\x1a\r"], b"", 0),
            "an empty read": ("a\r\nb", [b"3\ta\r"], b"", 0),
            "a failed read": ("a\r\n", [b"2\ta\r"], b"read CON: Read fault.\n", 0),
        }
        arguments = [self.file("f", b"a\r\na\r\n\x1ab\r"), "CON"]
        for name, (keys, *expected) in cases.items():
            with self.subTest(name):
                environment = {**os.environ, "KEYS": keys}
                self.check_typing(arguments, *expected, ON_MODEL_CONSOLE, env=environment)


class Processes(WindowsTest):
    def test_an_unpaired_surrogate(self):
        errors = "open \ufffda\ufffd😀\ufffd: ".encode() + NOT_FOUND + b"\n"
        self.check([], errors=errors, command=[*PARTNER, "surrogates", PROGRAM])

    def test_a_missing_standard_handle(self):
        arguments = [PROGRAM, self.file("f", b"a\na"), "missing"]
        self.check(arguments, errors=MISSING, command=[*PARTNER, "no-output"])
        self.check(arguments, [b"2\ta"], command=[*PARTNER, "no-error"])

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
