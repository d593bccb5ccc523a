"""What only the POSIX builds can show."""

import os
import resource
import subprocess

from harness import MISSING, NOT_FOUND, PATIENCE, PROGRAM, Test

MIB = 1 << 20


def limit(kind, size):
    return lambda: resource.setrlimit(kind, (size, size))


def peak_memory(*names, **options):
    command = ["time", "--format=%M", PROGRAM, *names]
    streams = {"stdout": subprocess.DEVNULL, "stderr": subprocess.PIPE}
    return int(subprocess.run(command, check=True, **streams, **options).stderr) * 1024


class System(Test):
    def test_paths_are_bytes(self):
        name = self.file(b"\xff", b"a\na")
        self.check([name, b"\xfe"], [b"2\ta"], b"open \xfe: " + NOT_FOUND + b"\n")

    def test_a_pipe_is_read_to_its_end(self):
        content = b"abc\n" * 3_000_000
        self.check(["/dev/stdin"], [b"3000000\tabc"], input=content)

    def test_a_missing_stream_is_no_failure(self):
        arguments = [self.file("f", b"a\na"), "missing"]
        self.check(arguments, errors=MISSING, preexec_fn=lambda: os.close(1))
        self.check(arguments, [b"2\ta"], preexec_fn=lambda: os.close(2))

    def test_the_interrupt_and_quit_keys(self):
        for key in "\x03\x1c":
            process, screen = self.on_terminal(["missing", "/dev/tty"])
            screen.wait_for(MISSING.decode())
            screen.type(key)
            self.assertEqual(process.wait(PATIENCE), 2)


class Limits(Test):
    def test_a_file_without_end(self):
        name = self.file("f", b"a\na")
        self.check(["/dev/zero", name], [b"2\ta"], b"file too large to read\n")

    def test_a_limit_on_the_size_of_the_report(self):
        with open("report", "wb") as report:
            options = {"stdout": report, "preexec_fn": limit(resource.RLIMIT_FSIZE, 5)}
            lost = b"write standard output: File too large\n"
            self.check([self.file("f", b"abcdef")] * 2, errors=lost, status=1, **options)

    def test_out_of_memory(self):
        distinct = self.file("distinct", b"\n".join(b"%d" % i for i in range(2_000_000)))
        tight = limit(resource.RLIMIT_AS, 40 * MIB)
        for name in "/dev/zero", distinct:
            self.check([name], errors=b"out of memory\n", status=2, preexec_fn=tight)

    def test_the_report_needs_room_for_one_line_only(self):
        lines = b"a" * 30 * MIB, b"b" * 31 * MIB
        names = [self.file(line[:1], line) for line in lines]
        report = [b"2\t" + line for line in lines]
        self.check(names * 2, report, preexec_fn=limit(resource.RLIMIT_AS, 115 * MIB))

    def test_peak_memory_for_one_file(self):
        # The first count is just past a doubling of the table, where each line costs most.
        shapes = (3 * 2**20 + 1, 9), (2000, 70_000), (100, 1_100_000), (1, 10**8), (1, 1_500_000)
        for count, size in shapes:
            with self.subTest(count=count, size=size):
                content = b"\n".join(b"%*d" % (size, i) for i in range(count))
                bound = len(content) + count * (size + 64) + 16 * MIB
                once = peak_memory(self.file("f", content))
                self.assertLessEqual(once, bound)
                self.assertLessEqual(peak_memory(*["f"] * 10), min(bound, once * 1.1))
                self.assertLessEqual(peak_memory("/dev/stdin", input=content), bound)

    def test_peak_memory_for_files_that_never_fit_where_the_last_one_was(self):
        # name: the sizes of each file's lines
        shapes = {
            "rising": [[size] for size in range(20_000, 320_000, 600)],
            "small and large in turn": [[64_000], [33_000, 33_000]] * 1000,
        }
        for shape, files in shapes.items():
            with self.subTest(shape):
                names = []
                for i, sizes in enumerate(files):
                    lines = (b"%*d.%d" % (size - 2, i, j) for j, size in enumerate(sizes))
                    names.append(self.file(str(i), b"\n".join(lines)))
                kept = sum(size + 64 for sizes in files for size in sizes)
                bound = max(map(os.path.getsize, names)) + kept + 16 * MIB
                self.assertLessEqual(peak_memory(*names), bound)

    def test_a_count_past_32_bits(self):
        name = self.file("f", b"\n" * 2**26)
        self.check([name] * 64, [b"4294967360\t"])
