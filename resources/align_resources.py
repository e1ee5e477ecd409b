#!/usr/bin/env python3
"""Moves an executable's resource section to a page-aligned file offset, in place.

    align_resources.py <file.exe>

The linker lays sections out at 512-byte file offsets. A loader that maps the
image from the file (Wine's does) can map a section only when its data starts
at a multiple of the page size; any other section it reads into private
memory, whole. The resources hold the payload, so at an unaligned offset every
start of the setup would read the whole payload first. This inserts zeros
before the resource section's data (less than a page), moves the sections that
follow by as much, and writes the image checksum again. The result depends on
the input bytes alone, so builds stay reproducible. A signed image is refused:
sign after this step.
"""
import struct
import sys

PAGE = 4096
SECURITY_DIRECTORY = 4


def checksum(image, checksum_offset):
    """The PE image checksum: 16-bit one's-complement sum of the file, plus its length."""
    data = image[:checksum_offset] + b"\0\0\0\0" + image[checksum_offset + 4:]
    if len(data) % 2:
        data += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def align_resources(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections, optional_size = struct.unpack_from("<xxHxxxxxxxxxxxxH", image, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    security_offset, security_size = struct.unpack_from("<II", image, directories + 8 * SECURITY_DIRECTORY)
    if security_size:
        raise ValueError("the image is signed: align it before signing")
    table = optional + optional_size
    headers = [(table + 40 * i, image[table + 40 * i:table + 40 * i + 8].rstrip(b"\0")) for i in range(sections)]
    resources = [at for at, name in headers if name == b".rsrc"]
    if not resources:
        return image
    start = struct.unpack_from("<I", image, resources[0] + 20)[0]
    padding = -start % PAGE
    if padding == 0:
        return image
    out = bytearray(image[:start] + b"\0" * padding + image[start:])
    for at, _ in headers:
        raw = struct.unpack_from("<I", out, at + 20)[0]
        if raw >= start:
            struct.pack_into("<I", out, at + 20, raw + padding)
    symbols = struct.unpack_from("<I", out, pe + 12)[0]
    if symbols >= start:
        struct.pack_into("<I", out, pe + 12, symbols + padding)
    checksum_offset = optional + 64
    if struct.unpack_from("<I", out, checksum_offset)[0]:
        struct.pack_into("<I", out, checksum_offset, checksum(bytes(out), checksum_offset))
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    with open(path, "rb") as f:
        image = f.read()
    aligned = align_resources(image)
    if aligned is not image:
        with open(path, "wb") as f:
            f.write(aligned)


if __name__ == "__main__":
    main()
