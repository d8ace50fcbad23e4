"""Reads and writes the WAV files the host tests exchange: 32-bit float or 16/24-bit PCM, any
channel count, extra chunks (Ardour's broadcast-wave "bext") skipped."""
import array
import struct

FLOAT = 3
PCM = 1
EXTENSIBLE = 0xFFFE


def read(path):
    """(sample rate, [channel samples as floats])."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    fmt = None
    samples = None
    position = 12
    while position + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, position)
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == EXTENSIBLE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            samples = body
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no format or no data")
    tag, channels, rate, bits = fmt
    if tag == FLOAT and bits == 32:
        values = array.array("f")
        values.frombytes(samples[:len(samples) - len(samples) % 4])
    elif tag == PCM and bits in (16, 24):
        width = bits // 8
        scale = float(1 << (bits - 1))
        values = [int.from_bytes(samples[i:i + width], "little", signed=True) / scale
                  for i in range(0, len(samples) - width + 1, width)]
    else:
        raise ValueError(f"{path}: unsupported format {fmt}")
    return rate, [list(values[c::channels]) for c in range(channels)]


def write_float(path, rate, channels):
    """Writes equal-length channels as 32-bit float WAV."""
    interleaved = array.array("f", [channel[i] for i in range(len(channels[0])) for channel in channels])
    raw = interleaved.tobytes()
    fmt = struct.pack("<HHIIHH", FLOAT, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(raw)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(raw)) + raw)
