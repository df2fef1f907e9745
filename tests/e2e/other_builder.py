"""A package writer that is not pkgtool: it lays out the appended form as an installer builder
that knows nothing of code signing does, with no alignment of its own. It takes the parts (the
chunk streams, the information block's contents) from a bare package pkgtool built and writes
them behind a stub anew: stub | 16-byte lead-in | chunk streams | gap | information block |
trailer, every offset counted from the start of the file."""
import pathlib
import struct
import zlib

TRAILER = 96
BLOCK_RECORD = 20
LEAD_IN = 16


def relay(bare_package: pathlib.Path, stub: pathlib.Path, output: pathlib.Path, length_mod_8: int):
    """Writes `output`: the package of `bare_package` appended to `stub`, with a gap of zero
    bytes before the information block chosen so that the file's length is `length_mod_8`
    modulo 8."""
    package = bare_package.read_bytes()
    trailer = bytearray(package[-TRAILER:])
    count, table_offset = struct.unpack_from("<II", trailer, 12)
    info_offset, info_length = struct.unpack_from("<II", trailer, 76)
    info = bytearray(zlib.decompress(package[info_offset:info_offset + info_length]))

    out = bytearray(stub.read_bytes())
    out += b"\x55" * LEAD_IN  # never read
    for i in range(count):
        record = table_offset + i * BLOCK_RECORD
        offset, length = struct.unpack_from("<II", info, record + 12)
        struct.pack_into("<I", info, record + 12, len(out))
        out += package[offset:offset + length]
    stored = zlib.compress(bytes(info), 9)
    out += bytes((length_mod_8 - (len(out) + len(stored) + TRAILER)) % 8)
    struct.pack_into("<II", trailer, 76, len(out), len(stored))
    out += stored + trailer
    assert len(out) % 8 == length_mod_8 % 8
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(bytes(out))
    return output
