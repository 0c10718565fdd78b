"""Reads the PNGs the game and Chromium write (8-bit RGB or RGBA, not interlaced) and compares two."""
import struct
import zlib


def read_png(path):
    """(width, height, rows): rows of RGB byte strings."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA, not interlaced (depth {depth}, colour {colour})")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(v for k, v in enumerate(line) if k % 4 != 3))
    return width, height, rows


def differing_fraction(a_path, b_path, tolerance=8, leave_out=()):
    """The share of pixels where any channel differs by more than `tolerance`, over the picture
    less the rectangles `leave_out` ((x, y, width, height) from the top left)."""
    aw, ah, a = read_png(a_path)
    bw, bh, b = read_png(b_path)
    if (aw, ah) != (bw, bh):
        raise ValueError(f"sizes differ: {a_path} {aw}x{ah}, {b_path} {bw}x{bh}")
    out = lambda x, y: any(r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3] for r in leave_out)
    differ = counted = 0
    for y, (ra, rb) in enumerate(zip(a, b)):
        for x in range(0, len(ra), 3):
            if leave_out and out(x // 3, y):
                continue
            counted += 1
            if max(abs(ra[x] - rb[x]), abs(ra[x + 1] - rb[x + 1]), abs(ra[x + 2] - rb[x + 2])) > tolerance:
                differ += 1
    return differ / max(counted, 1)
