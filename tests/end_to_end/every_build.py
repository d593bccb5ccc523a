"""What holds on Windows and POSIX alike."""

import os
import random
import subprocess

from harness import COMMAND, MISSING, NOT_FOUND, PATIENCE, WINDOWS, Test, report_of

EVERY_BYTE = bytes(range(256)).replace(b"\n", b"")

# name: (the contents of the files, the report)
CASES = {
    "no arguments": ([], []),
    "one empty file": ([b""], []),
    "two empty files": ([b"", b""], [b"2\t"]),
    "nothing repeated": ([b"a\nb\n"], []),
    "only line feeds": ([b"\n\n\n"], [b"4\t"]),
    "a blank line and a final line feed": ([b"a\n\nb\n"], [b"2\t"]),
    "across files, ended or not": ([b"a\nb\n", b"c\na", b"d"], [b"2\ta"]),
    "carriage returns": ([b"a\r\na\na\r\n", b"b\rb\r\n"], [b"2\ta\r", b"2\t"]),
    "a byte-order mark": ([b"\xef\xbb\xbfa\na\na"], [b"2\ta"]),
    "16-bit text": (["a\nb\nb\n".encode("utf-16-le")], [b"2\t\0b\0"]),
    "near misses": ([b"abc\nAbc\nabc \nabd\nabc\0\nabc\0\0\nab\nabc"], [b"2\tabc"]),
    "formats and tabs": ([b"%s%d\t%v"] * 2, [b"2\t%s%d\t%v"]),
    "every byte": ([EVERY_BYTE] * 2, [b"2\t" + EVERY_BYTE]),
    "a million": ([b"x\n" * 1_000_000], [b"1000000\tx"]),
    "a huge line": ([b"y" * 20_000_000] * 2, [b"2\t" + b"y" * 20_000_000]),
}


class Reports(Test):
    def check_contents(self, contents, report):
        self.check([self.file(f"{i}", content) for i, content in enumerate(contents)], report)

    def test_cases(self):
        for name, (contents, report) in CASES.items():
            with self.subTest(name):
                self.check_contents(contents, report)

    def test_random_bytes(self):
        rng = random.Random(1)
        sizes = [*range(70)] * 1000 + [rng.randrange(40_000) for _ in range(200)]
        pool = [rng.randbytes(size).replace(b"\n", b"\0") for size in sizes]
        contents = [
            rng.randbytes(2_000_000),
            bytes(rng.choices(b"\n\r\0\x8a", k=300_000)),
            *(b"\n".join(rng.choices(pool, k=40_000)) for _ in range(2)),
        ]
        self.check_contents(contents, report_of(*contents))

    def test_every_argument_is_a_path(self):
        names = ["--help", "-", "a b", "100%s", "é日本😀"]
        self.check([self.file(name, b"x") for name in names], [b"5\tx"])

    def test_a_path_counts_as_often_as_it_is_named(self):
        self.check([self.file("f", b"a\n")] * 9000, [b"9000\ta", b"9000\t"])


class Failures(Test):
    def test_unreadable_files_are_named_in_order_and_passed_over(self):
        os.mkdir("folder")
        good = self.file("good", b"a")
        odd = "-é 日本😀%d"
        errors = [
            b"read folder: " + (b"Invalid function." if WINDOWS else b"Is a directory"),
            b"open : " + NOT_FOUND,
            b"open " + odd.encode() + b": " + NOT_FOUND,
            b"open g*: " + (b"Invalid name." if WINDOWS else NOT_FOUND),
        ]
        self.check(["folder", good, "", odd, "g*", good], [b"2\ta"], b"\n".join(errors) + b"\n")

    def test_a_long_argument_is_not_cut(self):
        name = b"n" * 20_000
        result = subprocess.run([*COMMAND, name], capture_output=True, check=True)
        self.assertTrue(result.stderr.startswith(b"open " + name + b": "))

    def test_errors_come_before_the_report(self):
        command = [*COMMAND, self.file("f", b"a\na"), "missing"]
        both = subprocess.check_output(command, stderr=subprocess.STDOUT)
        self.assertEqual(both, MISSING + b"2\ta\n")

    def test_a_full_disk(self):
        arguments = [self.file("f", b"a\na"), "missing"]
        reason = b"Disk full." if WINDOWS else b"No space left on device"
        with open("/dev/full", "wb") as full:
            lost = b"write standard output: " + reason + b"\n"
            self.check(arguments, errors=MISSING + lost, status=1, stdout=full)
            self.check(arguments, [b"2\ta"], stderr=full)

    def test_a_pipe_without_a_reader(self):
        reader, writer = os.pipe()
        os.close(reader)
        with open(writer, "wb") as pipe:
            self.check([self.file("f", b"a\na\nb\nb"), "missing"], errors=MISSING, stdout=pipe)


class Terminal(Test):
    def test_shows_text_and_replaces_invalid_bytes(self):
        numbers = "".join(f"{i}é" for i in range(5000))
        name = self.file("f", "<Жß€>".encode() + b"caf\xe9\xe2\x82" + numbers.encode())
        process, screen = self.on_terminal(["missing", name, name])
        screen.wait_for(MISSING.decode() + "2\t<Жß€>caf\ufffd\ufffd\ufffd" + numbers)
        self.assertEqual(process.wait(PATIENCE), 0)

    def test_each_stream_is_a_console_or_not_on_its_own(self):
        name = self.file("f", b"\xe9\n\xe9")
        process, screen = self.on_terminal(["Ж", name], stdout=subprocess.PIPE)
        screen.wait_for("open Ж: ")
        self.assertEqual(process.communicate(timeout=PATIENCE)[0], b"2\t\xe9\n")
