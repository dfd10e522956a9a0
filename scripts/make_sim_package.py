#!/usr/bin/env python3
"""Writes the admin's tools as one archive, the same bytes every time: tarnwick-sim with the
libraries it loads, the examples, the manual and a README, in one folder named as the archive.

    make_sim_package.py --out dist/tarnwick-sim-0.1.0-windows-x64.zip --strip STRIP
        --program tarnwick-sim.exe --library TarnwickHostSim.dll --library Tarnwick.dll
        --readme README.txt --examples examples --doc docs/simulator.md --stage DIR

The archive's kind follows --out: a .zip (for Windows) or a .tar.gz (for Linux). The program and
the libraries lie side by side at the top of the folder, where each finds the others: Windows'
loader looks beside the program, the Linux build gives tarnwick-sim a run path of $ORIGIN, and
tarnwick-sim loads the plugin from beside itself on both. Each is copied stripped of its debug
information and symbol table; a PE image keeps the linker's "no time stamp", an ELF file gets a
build ID of its shipped bytes.

Two runs from the same inputs give the same bytes, as scripts/make_package.py does for the plugin
zip: entries in sorted order (folders first), one date for all (SOURCE_DATE_EPOCH when set, else
1980-01-01 00:00), fixed permissions (755 for programs, libraries and folders, 644 for the rest),
owner 0:0 without names in a tar, and a gzip header without a file name or a time. DIR is emptied
and receives the unpacked folder. Prints the archive's path and its SHA-256.
"""

import argparse
import gzip
import hashlib
import io
import os
import shutil
import struct
import subprocess
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_package  # noqa: E402

SUFFIXES = (".zip", ".tar.gz")


def top_folder(out):
    """The folder the archive unpacks into: its own name without the suffix."""
    name = os.path.basename(out)
    for suffix in SUFFIXES:
        if name.endswith(suffix):
            return name[:-len(suffix)]
    sys.exit(f"make_sim_package.py: --out must end in {' or '.join(SUFFIXES)}, not {name!r}")


def elf_build_id(data):
    """(offset, size) of the GNU build ID in a 64-bit little-endian ELF file, or None."""
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        return None
    section_headers, = struct.unpack_from("<Q", data, 0x28)
    entry_size, count, names_index = struct.unpack_from("<HHH", data, 0x3A)

    def header(index):  # (name offset, file offset, size)
        at = section_headers + index * entry_size
        name, = struct.unpack_from("<I", data, at)
        offset, size = struct.unpack_from("<QQ", data, at + 0x18)
        return name, offset, size

    _, names, _ = header(names_index)
    for index in range(count):
        name, offset, size = header(index)
        if data[names + name:data.index(b"\0", names + name)] == b".note.gnu.build-id":
            name_size, desc_size = struct.unpack_from("<II", data, offset)
            return offset + 12 + (name_size + 3) // 4 * 4, desc_size
    return None


def strip_binary(strip, source, target):
    # Without debug information (it names the build folder) and without the symbol table (its
    # symbols refer to the debug sections by number, so it follows the debug level): the exports,
    # imports and dynamic symbols the loaders use stay. Rewriting a PE image, strip stamps it with
    # the time now unless SOURCE_DATE_EPOCH says otherwise: 0 keeps the linker's "no time stamp".
    subprocess.run([strip, "--strip-all", "-o", target, source], check=True,
                   env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
    # An ELF file's build ID is a hash the linker took over everything it wrote, the debug
    # information too, which names the build folder and follows the debug level: two builds of
    # the same code got different IDs and nothing else different. The package's copy gets the
    # same kind of ID over what it ships: the SHA-1 of the stripped file with its ID zeroed.
    with open(target, "r+b") as f:
        data = bytearray(f.read())
        found = elf_build_id(data)
        if found:
            offset, size = found
            data[offset:offset + size] = bytes(size)
            data[offset:offset + size] = hashlib.sha1(data).digest()[:size].ljust(size, b"\0")
            f.seek(0)
            f.write(data)
    os.chmod(target, 0o755)


def stage(args, top, stage_dir):
    """Lays the folder out under stage_dir; returns {name in the archive: (file, executable)}."""
    if os.path.isdir(stage_dir):
        shutil.rmtree(stage_dir)
    root = os.path.join(stage_dir, top)
    os.makedirs(os.path.join(root, "examples"))
    os.makedirs(os.path.join(root, "docs"))
    files = {}

    def place(name, source, binary=False):
        if name in files:
            sys.exit(f"make_sim_package.py: {name} given twice")
        target = os.path.join(root, *name.split("/"))
        if binary:
            strip_binary(args.strip, source, target)
        else:
            shutil.copyfile(source, target)
        files[f"{top}/{name}"] = (target, binary)

    for binary in [args.program] + args.library:
        place(os.path.basename(binary), binary, binary=True)
    place("README.txt", args.readme)
    for doc in args.doc:
        place("docs/" + os.path.basename(doc), doc)
    for example in sorted(os.listdir(args.examples)):
        source = os.path.join(args.examples, example)
        if example.endswith(".json") and os.path.isfile(source):
            place("examples/" + example, source)
    return files


def folders_of(names):
    folders = set()
    for name in names:
        parts = name.split("/")[:-1]
        folders.update("/".join(parts[:i]) + "/" for i in range(1, len(parts) + 1))
    return sorted(folders)


def write_tar_gz(files, out, epoch):
    """A ustar archive in a gzip stream, entries in the zip's order, each with fixed metadata."""
    tar_bytes = io.BytesIO()
    with tarfile.open(fileobj=tar_bytes, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        for name in folders_of(files) + sorted(files):
            info = tarfile.TarInfo(name.rstrip("/"))
            info.mtime = epoch
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if name.endswith("/"):
                info.type = tarfile.DIRTYPE
                info.mode = 0o755
                archive.addfile(info)
                continue
            path, executable = files[name]
            info.mode = 0o755 if executable else 0o644
            with open(path, "rb") as f:
                data = f.read()
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))
    partial = out + ".partial"
    with open(partial, "wb") as raw:
        # No file name and time 0 in the gzip header; Python writes the OS byte as 255 (unknown).
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as gz:
            gz.write(tar_bytes.getvalue())
    os.replace(partial, out)


def make_sim_package(args, out, stage_dir, epoch):
    """Writes the archive `out` from args' inputs; returns its SHA-256."""
    top = top_folder(out)
    files = stage(args, top, stage_dir)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    if out.endswith(".zip"):
        make_package.write_zip({name: path for name, (path, _) in files.items()}, out, epoch)
    else:
        write_tar_gz(files, out, epoch)
    with open(out, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def add_input_arguments(parser):
    parser.add_argument("--strip", required=True, help="the strip program for these binaries")
    parser.add_argument("--program", required=True, help="tarnwick-sim (or tarnwick-sim.exe)")
    parser.add_argument("--library", action="append", default=[],
                        help="a library the program loads, placed beside it (repeatable)")
    parser.add_argument("--readme", required=True, help="the admins' README, shipped as README.txt")
    parser.add_argument("--doc", action="append", default=[], help="a document for docs/")
    parser.add_argument("--examples", required=True, help="folder whose *.json files are shipped")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_input_arguments(parser)
    parser.add_argument("--stage", required=True, help="folder for the unpacked layout")
    parser.add_argument("--out", required=True, help="the archive, .zip or .tar.gz")
    args = parser.parse_args()
    digest = make_sim_package(args, args.out, args.stage, make_package.source_date())
    print(f"Packaged {args.out}\nSHA-256 {digest}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
