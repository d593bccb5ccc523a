"""The inputs. Each function takes a seeded generator and gives the lines of one file, or, for
those in MANY_FILES, the contents of many.
"""

import itertools
import struct
from pathlib import Path

LETTERS = bytes(ord("a") + i % 26 for i in range(256))


def distinct(rng, count, shortest, longest):
    lines = {}
    while len(lines) < count:
        lines[rng.randbytes(rng.randint(shortest, longest)).translate(LETTERS)] = None
    return list(lines)


def few(rng):
    return rng.choices(distinct(rng, 1000, 4, 20), k=16_000_000)


def log(rng):
    zipf = list(itertools.accumulate(1 / rank for rank in range(1, 500_001)))
    return rng.choices(distinct(rng, 500_000, 40, 85), cum_weights=zipf, k=3_000_000)


def unique(rng):
    return distinct(rng, 5_000_000, 32, 32)


def long(rng):
    return rng.choices(distinct(rng, 1000, 4000, 4000), k=50_000)


def header_contents():
    for folder in "/usr/include", "/usr/lib/gcc", "/usr/share/mingw-w64/include":
        for path in sorted(Path(folder).rglob("*")):
            if path.is_file() and not path.is_symlink():
                if path.suffix in (".h", ".hpp", ".tcc") or "c++" in path.parts:
                    yield path.read_bytes()


def real(_rng):
    """This machine's C and C++ headers, up to 100 MB of them."""
    text = bytearray()
    for content in header_contents():
        if len(text) >= 100_000_000:
            break
        text += content
    return bytes(text).split(b"\n")


def pairs(rng):
    lines = distinct(rng, 1_000_000, 32, 32) * 2
    rng.shuffle(lines)
    return lines


def small(rng):
    lines = distinct(rng, 1000, 4, 20)
    return [b"\n".join(rng.choices(lines, k=5)) + b"\n" for _ in range(20_000)]


def headers(_rng):
    return list(itertools.islice(header_contents(), 4000))


# Lines that defeat weaker hashes. Each of these gives HOSTILE_LINES distinct ones.

HOSTILE_BITS = 17
HOSTILE_LINES = 1 << HOSTILE_BITS


def murmur(rng):
    """Lines that all collide under 64-bit MurmurHash2, and so std::hash, whatever its seed.

    A word is scrambled, then added to the state by xor, and the state is multiplied by an odd
    number. A flipped top bit comes through that unchanged, so the next word can flip it back.
    """
    factor, words = 0xC6A4A7935BD1E995, 1 << 64
    inverse = pow(factor, -1, words)

    def unscramble(word):
        word = word * inverse % words
        return struct.pack("<Q", (word ^ word >> 47) * inverse % words)

    choices = []
    while len(choices) < HOSTILE_BITS:
        first, second = rng.getrandbits(64), rng.getrandbits(64)
        twins = [unscramble(first ^ top) + unscramble(second ^ top) for top in (0, 1 << 63)]
        if b"\n" not in b"".join(twins):
            choices.append(twins)
    return [b"".join(blocks) for blocks in itertools.product(*choices)]


def middle(_rng):
    return [b"x" * 125 + b"%06d" % i + b"x" * 125 for i in range(HOSTILE_LINES)]


def order(rng):
    orders = itertools.permutations(distinct(rng, 9, 16, 16))
    return [b"".join(blocks) for blocks in itertools.islice(orders, HOSTILE_LINES)]


def zeros(rng):
    stems = distinct(rng, HOSTILE_LINES // 512, 8, 8)
    return [stem + bytes(count) for stem in stems for count in range(512)]


ORDINARY = [few, log, unique, long, real, pairs]
MANY_FILES = [small, headers]
HOSTILE = [murmur, middle, order, zeros]
