#!/usr/bin/env python3
"""Compresses a file with Python's own gzip/zlib so the decoding tests use real compressor output.

usage: compress_fixture.py FORMAT INPUT OUTPUT
FORMAT: gzip, gzip-two-members, deflate (raw RFC 1951), zlib (RFC 1950, header and checksum)
"""
import gzip
import sys
import zlib


def raw_deflate(data: bytes) -> bytes:
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


def main() -> None:
    fmt, source, target = sys.argv[1:4]
    with open(source, "rb") as f:
        data = f.read()
    if fmt == "gzip":
        out = gzip.compress(data, mtime=0)
    elif fmt == "gzip-two-members":
        half = len(data) // 2
        out = gzip.compress(data[:half], mtime=0) + gzip.compress(data[half:], mtime=0)
    elif fmt == "deflate":
        out = raw_deflate(data)
    elif fmt == "zlib":
        out = zlib.compress(data, 9)
    else:
        sys.exit("unknown format " + fmt)
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
