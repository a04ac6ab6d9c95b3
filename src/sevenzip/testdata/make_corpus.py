#!/usr/bin/env python3
"""Writes the hand-made corpus of damaged and unsupported 7z archives into
corpus/ (committed; rerun only to change it). README.md there states what
each file must produce."""
import binascii
import bz2
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)


def num(n):
    for i in range(8):
        if n < (1 << (8 * i + 7 - i)):
            first = ((0xFF00 >> i) & 0xFF) | (n >> (8 * i))
            return bytes([first]) + (n & ((1 << (8 * i)) - 1)).to_bytes(i, "little")
    return b"\xff" + n.to_bytes(8, "little")


def crc(b):
    return struct.pack("<I", binascii.crc32(b))


def coder(method, props=b"", streams=None):
    flags = len(method) | (0x20 if props else 0) | (0x10 if streams else 0)
    out = bytes([flags]) + method
    if streams:
        out += num(streams[0]) + num(streams[1])
    if props:
        out += num(len(props)) + props
    return out


def folder(coders, bind_pairs=(), packed=None):
    out = num(len(coders)) + b"".join(coders)
    for i, o in bind_pairs:
        out += num(i) + num(o)
    if packed:
        out += b"".join(num(p) for p in packed)
    return out


def names(*ns):
    data = b"\x00" + b"".join(n.encode("utf-16-le") + b"\x00\x00" for n in ns)
    return b"\x11" + num(len(data)) + data


def header(pack_sizes, folders, unpack_sizes, folder_crcs=None, substreams=b"", files=b"", pack_pos=0):
    h = b"\x01\x04"
    h += b"\x06" + num(pack_pos) + num(len(pack_sizes)) + b"\x09" + b"".join(num(s) for s in pack_sizes) + b"\x00"
    h += b"\x07\x0b" + num(len(folders)) + b"\x00" + b"".join(folders)
    h += b"\x0c" + b"".join(num(s) for sizes in unpack_sizes for s in sizes)
    if folder_crcs is not None:
        h += b"\x0a\x01" + b"".join(struct.pack("<I", c) for c in folder_crcs)
    h += b"\x00"
    h += substreams + b"\x00"
    h += files + b"\x00"
    return h


def archive(packed, hdr, version=4, next_crc=None, start_crc=None):
    nxt = struct.pack("<QQ", len(packed), len(hdr)) + (next_crc or crc(hdr))
    return b"7z\xbc\xaf\x27\x1c\x00" + bytes([version]) + (start_crc or crc(nxt)) + nxt + packed + hdr


def files_info(n, extra=b""):
    return b"\x05" + num(n) + extra + b"\x00"


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


COPY = b"\x00"
LZMA = b"\x03\x01\x01"
LZMA2 = b"\x21"
AES = b"\x06\xf1\x07\x01"
content = b"hello, corpus\n"
one_copy = lambda data=content, crc32=None, **kw: header(  # noqa: E731
    [len(data)], [folder([coder(COPY)])], [[len(data)]],
    folder_crcs=[binascii.crc32(content) if crc32 is None else crc32], files=files_info(1, names("hello.txt")), **kw)

write("good-copy.7z", archive(content, one_copy()))
write("good-empty-archive.7z", b"7z\xbc\xaf\x27\x1c\x00\x04" + crc(bytes(20)) + bytes(20))
good = archive(content, one_copy())
bad = bytearray(good)
bad[8] ^= 1
write("bad-start-header-crc.7z", bytes(bad))
write("bad-next-header-crc.7z", archive(content, one_copy(), next_crc=b"\0\0\0\0"))
write("bad-truncated-data.7z", good[:32 + 5])
write("bad-truncated-header.7z", good[:-3])
write("bad-data-crc.7z", archive(b"hello, CORPUS\n", header(
    [len(content)], [folder([coder(COPY)])], [[len(content)]],
    substreams=b"\x08\x0a\x01" + crc(content) + b"\x00", files=files_info(1, names("hello.txt")))))
write("bad-garbage.bin", bytes((i * 7919 + 13) % 251 for i in range(3000)))
write("bad-pack-beyond-end.7z", archive(content, one_copy(pack_pos=1 << 40)))
write("bad-huge-file-count.7z", archive(content, header([len(content)], [folder([coder(COPY)])], [[len(content)]],
                                                          files=files_info(1 << 60))))
write("bad-substream-sizes.7z", archive(content, header(
    [len(content)], [folder([coder(COPY)])], [[len(content)]],
    substreams=b"\x08\x0d" + num(2) + b"\x09" + num(1000) + b"\x00", files=files_info(2, names("a", "b")))))
# A two-input coder whose first input comes from a coder that feeds itself.
write("bad-bind-cycle.7z", archive(content * 2, header(
    [len(content), len(content)],
    [folder([coder(COPY, streams=(2, 1)), coder(COPY), coder(COPY)], bind_pairs=[(0, 1), (2, 1)], packed=[1, 3])],
    [[14, 14, 14]], files=files_info(1, names("x")))))
write("bad-lzma-first-byte.7z", archive(b"\x01" + bytes(20), header(
    [21], [folder([coder(LZMA, b"\x5d\x00\x00\x01\x00")])], [[100]], files=files_info(1, names("x")))))
write("bad-lzma2-no-dictionary-reset.7z", archive(b"\x02\x00\x03abcd\x00", header(
    [8], [folder([coder(LZMA2, b"\x10")])], [[4]], files=files_info(1, names("x")))))
write("bad-absurd-dictionary.7z", archive(b"\x00" * 64, header(
    [64], [folder([coder(LZMA, b"\x5d\xff\xff\xff\xff")])], [[1 << 40]], files=files_info(1, names("x")))))
# Zstandard's id, which some 7-Zip builds write and ours does not read.
write("unsupported-method.7z", archive(b"\x00" * 16, header(
    [16], [folder([coder(b"\x04\xf7\x11\x01", b"\x01\x05\x03")])], [[5]], files=files_info(1, names("x")))))
PPMD = b"\x03\x04\x01"
write("bad-ppmd-memory.7z", archive(b"\x00" * 16, header(
    [16], [folder([coder(PPMD, b"\x06" + struct.pack("<I", 0xFFFFFFDB))])], [[1 << 40]],
    files=files_info(1, names("x")))))
write("unsupported-ppmd-order.7z", archive(b"\x00" * 16, header(
    [16], [folder([coder(PPMD, b"\x01" + struct.pack("<I", 1 << 20))])], [[5]], files=files_info(1, names("x")))))
# The range coder's first byte is always 0.
write("bad-ppmd-first-byte.7z", archive(b"\x01" + b"\x00" * 15, header(
    [16], [folder([coder(PPMD, b"\x06" + struct.pack("<I", 1 << 20))])], [[5]], files=files_info(1, names("x")))))


def bits_of(data):
    return "".join(format(b, "08b") for b in data)


def bytes_of(bits):
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


BZIP2 = b"\x04\x02\x02"
part1 = b"first stream " * 40 + b"\n"
part2 = b"and a second one\n" * 25


def one_bzip2(packed, size, name="data.txt"):
    return archive(packed, header([len(packed)], [folder([coder(BZIP2)])], [[size]],
                                  files=files_info(1, names(name))))


stream = bz2.compress(part1, 9)
write("good-bzip2-two-streams.7z", one_bzip2(stream + bz2.compress(part2, 1), len(part1) + len(part2)))
damaged = bytearray(stream)
damaged[10] ^= 0x01  # the block CRC follows "BZh9" and the 6-byte block magic
write("bad-bzip2-block-crc.7z", one_bzip2(bytes(damaged), len(part1)))
bits = bits_of(stream)
end = bits.rfind(format(0x177245385090, "048b"))
flipped = bits[:end + 48] + ("1" if bits[end + 48] == "0" else "0") + bits[end + 49:]
write("bad-bzip2-stream-crc.7z", one_bzip2(bytes_of(flipped), len(part1)))
randomised = bytearray(stream)
randomised[14] |= 0x80  # the block's "randomised" bit
write("unsupported-bzip2-randomised.7z", one_bzip2(bytes(randomised), len(part1)))
write("bad-bzip2-cut.7z", one_bzip2(stream[:len(stream) // 2], len(part1)))


def lsb_bits(fields):
    """Deflate bit packing: (value, width, msb_first) fields, LSB of each byte first."""
    out = ""
    for value, width, huffman in fields:
        code = format(value, "0%db" % width)
        out += code if huffman else code[::-1]
    out += "0" * (-len(out) % 8)
    return bytes(int(out[i:i + 8][::-1], 2) for i in range(0, len(out), 8))


# A fixed-code block: "a", then a match 2 bytes back when only 1 byte exists.
DEFLATE64 = b"\x04\x01\x09"
far = lsb_bits([(1, 1, False), (1, 2, False), (0x30 + ord("a"), 8, True), (1, 7, True), (1, 5, True), (0, 7, True)])
write("bad-deflate64-distance.7z", archive(far, header(
    [len(far)], [folder([coder(DEFLATE64)])], [[4]], files=files_info(1, names("x")))))
# Deflate64's length code 285 with 16 extra bits: "a" and 3 + 7 more of it.
long_match = lsb_bits([(1, 1, False), (1, 2, False), (0x30 + ord("a"), 8, True), (0xC5, 8, True),
                       (7, 16, False), (0, 5, True), (0, 7, True)])
write("good-deflate64-long-length.7z", archive(long_match, header(
    [len(long_match)], [folder([coder(DEFLATE64)])], [[11]],
    folder_crcs=[binascii.crc32(b"a" * 11)], files=files_info(1, names("a.txt")))))

# Unix symbolic links as 7-Zip stores them: a file whose data is the link
# text, with S_IFLNK in the attribute's high 16 bits. The second entry would
# write through the link if it had become one.
UNIX_LINK = 0x8000 | 0x20 | (0o120777 << 16)
link_text = b"../outside"
write("bad-link-then-file.7z", archive(link_text + content, header(
    [len(link_text) + len(content)], [folder([coder(COPY)])], [[len(link_text) + len(content)]],
    substreams=b"\x08\x0d" + num(2) + b"\x09" + num(len(link_text)) + b"\x00",
    files=files_info(2, names("lnk", "lnk/evil.txt") +
                     b"\x15" + num(2 + 8) + b"\x01\x00" + struct.pack("<II", UNIX_LINK, 0x20)))))
write("unsupported-version.7z", archive(content, one_copy(), version=4)[:6] + b"\x01\x04" +
      archive(content, one_copy())[8:])
write("unsupported-aes-cycles.7z", archive(b"\x00" * 16, header(
    [16], [folder([coder(AES, bytes([0x1E]))])], [[16]], files=files_info(1, names("x")))))
write("bad-unsafe-names.7z", archive(content * 6, header(
    [len(content) * 6], [folder([coder(COPY)])], [[len(content) * 6]],
    substreams=b"\x08\x0d" + num(6) + b"\x09" + num(14) * 5 + b"\x00",
    files=files_info(6, names("../evil.txt", "C:\\evil.txt", "/abs.txt", "CON", "a/../../x.txt", "ok.txt")))))

# Attributes and times: a hidden file, a read-only hidden file, a hidden folder.
T0, T1, T2 = 132000000000000000, 132000000012345670, 131000000000000000
write("good-attributes.7z", archive(b"hidden\n" + b"read-only\n", header(
    [17], [folder([coder(COPY)])], [[17]],
    substreams=b"\x08\x0d" + num(2) + b"\x09" + num(7) + b"\x0a\x01" + crc(b"hidden\n") + crc(b"read-only\n") + b"\x00",
    files=files_info(3, b"\x0e" + num(1) + b"\x20" + b"\x0f" + num(1) + b"\x00" +
                     names("hidden.txt", "ro-hidden.txt", "hdir") +
                     b"\x14" + num(2 + 24) + b"\x01\x00" + struct.pack("<QQQ", T0, T1, T2) +
                     b"\x15" + num(2 + 12) + b"\x01\x00" + struct.pack("<III", 0x22, 0x23, 0x12)))))

# Headers that claim more than their input can back. Packed streams that no
# folder reads, in a plain header:
write("bad-unused-pack-streams.7z", archive(content, b"\x01\x04\x06" + num(0) + num(3) + b"\x09" + num(len(content)) +
                                            num(0) + num(0) + b"\x00\x00\x00"))


def encoded(plain_header):
    """An archive whose header is LZMA2-packed: a few KiB that decode into
    `plain_header`."""
    import lzma
    packed = lzma.compress(plain_header, format=lzma.FORMAT_RAW,
                           filters=[{"id": lzma.FILTER_LZMA2, "dict_size": 1 << 20}])
    streams = (b"\x06" + num(0) + num(1) + b"\x09" + num(len(packed)) + b"\x00" +
               b"\x07\x0b" + num(1) + b"\x00" + folder([coder(LZMA2, b"\x10")]) + b"\x0c" + num(len(plain_header)) +
               b"\x0a\x01" + crc(plain_header) + b"\x00" + b"\x00")
    return archive(packed, b"\x17" + streams)


# 100,000,000 files, each count backed by a byte of padding, and as many
# packed streams of size 0: 100 MB headers packed into 14 KiB.
HUGE = 100_000_000
write("bad-header-bomb-files.7z", encoded(b"\x01\x05" + num(HUGE) + b"\x19" + num(HUGE) + bytes(HUGE) + b"\x00\x00"))
write("bad-header-bomb-pack-streams.7z",
      encoded(b"\x01\x04\x06" + num(0) + num(HUGE) + b"\x09" + bytes(HUGE) + b"\x00\x00\x00"))
