#!/usr/bin/env python3
"""Draws the wood-cheek texture: 480 x 480 RGB walnut with vertical grain, seamless in both directions.

    make_wood_texture.py [OUTPUT.png]      (default: assets/images/fx_wood.png beside this checkout)

Everything is procedural and seeded, so the same script always writes the same bytes; only the
Python standard library is used. The grain runs vertically because the texture dresses the tall,
narrow side cheeks of a rack unit.
"""

import math
import pathlib
import struct
import sys
import zlib

SIZE = 480


def lattice(seed, cells_x, cells_y):
    """A periodic grid of pseudo-random values in [0, 1) from an integer hash (no global RNG state)."""
    grid = []
    for j in range(cells_y):
        row = []
        for i in range(cells_x):
            h = (i * 374761393 + j * 668265263 + seed * 2246822519) & 0xFFFFFFFF
            h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
            h ^= h >> 16
            row.append((h & 0xFFFFFF) / float(0x1000000))
        grid.append(row)
    return grid


def smooth(t):
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0)


class PeriodicNoise:
    """Value noise whose lattice wraps every SIZE pixels, so the tile repeats without a seam."""

    def __init__(self, seed, cells_x, cells_y):
        self.grid = lattice(seed, cells_x, cells_y)
        self.cells_x, self.cells_y = cells_x, cells_y
        self.sx, self.sy = cells_x / SIZE, cells_y / SIZE

    def __call__(self, x, y):
        fx, fy = x * self.sx, y * self.sy
        ix, iy = math.floor(fx), math.floor(fy)
        tx, ty = smooth(fx - ix), smooth(fy - iy)
        x0, x1 = ix % self.cells_x, (ix + 1) % self.cells_x
        r0, r1 = self.grid[iy % self.cells_y], self.grid[(iy + 1) % self.cells_y]
        a = r0[x0] + (r0[x1] - r0[x0]) * tx
        b = r1[x0] + (r1[x1] - r1[x0]) * tx
        return a + (b - a) * ty


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def render():
    # Ring warp: long lazy waves along the board, a little faster across it.
    warp = [PeriodicNoise(11, 3, 2), PeriodicNoise(12, 7, 3), PeriodicNoise(13, 15, 6)]
    figure = PeriodicNoise(21, 9, 2)          # broad light and dark streaks along the board
    fibres = PeriodicNoise(31, 320, 12)       # fine long fibres along the grain
    pores = PeriodicNoise(41, 240, 40)        # open pores: thin dark dashes
    ring_width = PeriodicNoise(51, 30, 2)     # growth rings of uneven width

    rings = 38  # whole number, so the ring pattern itself wraps horizontally
    early = (132, 88, 52)
    late = (84, 52, 30)
    deep = (48, 29, 16)
    light = (156, 108, 66)

    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            w = 1.1 * (warp[0](x, y) - 0.5) + 0.45 * (warp[1](x, y) - 0.5) + 0.12 * (warp[2](x, y) - 0.5)
            r = x * rings / SIZE + 2.4 * w + 1.6 * ring_width(x, y)
            t = r - math.floor(r)
            # Earlywood darkens slowly into latewood, which ends in a fine dark line.
            latewood = t ** 2.6
            edge = max(0.0, (t - 0.86) / 0.14) ** 1.5
            colour = mix(early, late, min(1.0, latewood * 0.75 + edge * 0.5))

            f = fibres(x, y)
            colour = mix(colour, deep, max(0.0, f - 0.5) * 0.7)
            colour = mix(colour, light, max(0.0, 0.4 - f) * 0.6)
            p = pores(x, y)
            if p < 0.12:
                colour = mix(colour, deep, (0.12 - p) * 3.5)

            g = figure(x, y)
            shade = 0.8 + 0.34 * g * g
            row.extend(max(0, min(255, int(round(c * shade)))) for c in colour)
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8-bit RGB, no alpha
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    default = pathlib.Path(__file__).resolve().parents[2] / "assets" / "images" / "fx_wood.png"
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(png(render()))
    print(f"wrote {out} ({out.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
