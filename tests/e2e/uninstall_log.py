"""An independent reader of the uninstall log, written from its layout table (not from our C++)."""
import struct
import zlib


def counted_field(raw: bytes) -> bytes:
    return raw[1:1 + raw[0]]


def read_log(data: bytes) -> dict:
    head = data[:544]
    (files_offset, files_bytes, files_count, reg_offset, reg_bytes, reg_count, extra_offset,
     extra_bytes) = struct.unpack_from("<8I", head, 512)
    (body_length,) = struct.unpack_from("<I", data, 544)
    assert len(data) == 548 + body_length, "log length does not match its body length"
    body = zlib.decompress(data[548:548 + body_length])
    position = 0

    def string():
        nonlocal position
        (count,) = struct.unpack_from("<i", body, position)
        value = body[position + 4:position + 4 + count]
        position += 4 + count
        return value.decode("gbk")

    assert files_offset == 0
    files = []
    for _ in range(files_count):
        name = string()
        kind, flags = struct.unpack_from("<BH", body, position)
        position += 3
        files.append((name, kind, flags))
    assert position == files_bytes
    assert reg_offset == position
    regs = []
    for _ in range(reg_count):
        regs.append((string(), string()))
    assert position - reg_offset == reg_bytes
    assert extra_offset == position
    position += extra_bytes
    texts = string()
    assert position == len(body), "the language texts must end the body"
    return {"product": counted_field(head[0:256]).decode("gbk"),
            "key": counted_field(head[256:512]).decode("gbk"),
            "files": files, "regs": regs, "texts": texts,
            "zlib_level_byte": data[549]}


def write_log(product: str, key: str, files, regs, texts: str = "") -> bytes:
    """A log file from its parts, laid out as the table says: `files` as (path, kind, flags),
    `regs` as (key path, value name)."""
    def string(text: str) -> bytes:
        raw = text.encode("gbk")
        return struct.pack("<i", len(raw)) + raw

    def counted(text: str) -> bytes:
        raw = text.encode("gbk")[:255]
        return bytes([len(raw)]) + raw + bytes(255 - len(raw))

    file_section = b"".join(string(path) + struct.pack("<BH", kind, flags) for path, kind, flags in files)
    reg_section = b"".join(string(key_path) + string(name) for key_path, name in regs)
    body = file_section + reg_section + string(texts)
    offsets = struct.pack("<8I", 0, len(file_section), len(files), len(file_section), len(reg_section), len(regs),
                          len(file_section) + len(reg_section), 0)
    compressed = zlib.compress(body, 9)
    return counted(product) + counted(key) + offsets + struct.pack("<I", len(compressed)) + compressed
