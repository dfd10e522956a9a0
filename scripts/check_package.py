#!/usr/bin/env python3
"""Checks that the package is reproducible: the same inputs give the same zip, byte for byte.

- The plugin DLL carries no time stamp: every TimeDateStamp field of its image (the COFF header,
  the export, resource and debug directories) holds 0, before and after stripping.
- Packaging twice with make_package.py from copies of the same inputs gives identical zips,
  although the copies differ in everything a careless packager would take in: file times (an
  hour apart), the order the files were made in, the folders they lie in.
- The zip's entries are in sorted order and all carry the same date.

    check_package.py --dll Tarnwick.dll --strip STRIP --config config.json --install INSTALL.txt
                     --work DIR

Exit status 0 when every check passed; each failure is printed.
"""

import argparse
import os
import shutil
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_package  # noqa: E402


def rva_to_offset(sections, rva):
    for virtual_address, virtual_size, raw_offset, raw_size in sections:
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return raw_offset + rva - virtual_address
    raise ValueError(f"RVA {rva:#x} is in no section")


def pe_time_stamps(path):
    """{field: value} of every TimeDateStamp in the PE image at path."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"MZ":
        raise ValueError(f"{path}: not a PE image (no MZ header)")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: not a PE image (no PE signature)")
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    stamps = {"COFF header": struct.unpack_from("<I", data, pe + 8)[0]}
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    directory_count = struct.unpack_from("<I", data, directories - 4)[0]
    sections = []
    for i in range(sections_count):
        at = optional + optional_size + 40 * i
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data,
                                                                                 at + 8)
        sections.append((virtual_address, virtual_size, raw_offset, raw_size))

    def directory(index):
        if index >= directory_count:
            return 0, 0
        return struct.unpack_from("<II", data, directories + 8 * index)

    for index, name in ((0, "export directory"), (2, "resource directory")):
        rva, size = directory(index)
        if rva and size:
            stamps[name] = struct.unpack_from("<I", data, rva_to_offset(sections, rva) + 4)[0]
    rva, size = directory(6)
    if rva and size:
        at = rva_to_offset(sections, rva)
        for i in range(size // 28):
            stamps[f"debug directory {i}"] = struct.unpack_from("<I", data, at + 28 * i + 4)[0]
    return stamps


def copy_inputs(args, folder, reverse, mtime):
    """Copies of the inputs in `folder`, made in the given order, all with file time `mtime`."""
    os.makedirs(folder)
    inputs = [("Tarnwick.dll", args.dll), ("config.json", args.config),
              ("INSTALL.txt", args.install)]
    copies = {}
    for name, source in reversed(inputs) if reverse else inputs:
        copies[name] = os.path.join(folder, name)
        shutil.copyfile(source, copies[name])
        os.utime(copies[name], (mtime, mtime))
    return copies


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dll", required=True)
    parser.add_argument("--strip", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--install", required=True)
    parser.add_argument("--work", required=True, help="scratch folder, emptied first")
    args = parser.parse_args()
    failures = []

    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    epoch = make_package.source_date()
    zips, digests = [], []
    for run, (reverse, mtime) in enumerate(((False, 1_700_000_000), (True, 1_700_003_600))):
        folder = os.path.join(args.work, f"run{run}")
        inputs = copy_inputs(args, os.path.join(folder, "inputs"), reverse, mtime)
        zips.append(os.path.join(folder, "Tarnwick.zip"))
        digests.append(make_package.make_package(
            inputs["Tarnwick.dll"], args.strip, inputs["config.json"], inputs["INSTALL.txt"],
            os.path.join(folder, "package"), zips[-1], epoch))
        print(f"run {run + 1}: SHA-256 {digests[-1]}")

    for label, path in (("built DLL", args.dll),
                        ("packaged DLL", os.path.join(args.work, "run0", "package",
                                                      *make_package.PLUGIN_DIR.split("/"),
                                                      "Tarnwick.dll"))):
        for field, value in pe_time_stamps(path).items():
            if value != 0:
                failures.append(f"{label}: {field} TimeDateStamp is {value:#x}, not 0")

    with open(zips[0], "rb") as a, open(zips[1], "rb") as b:
        if a.read() != b.read():
            failures.append(f"the two zips differ: {digests[0]} and {digests[1]}")

    with zipfile.ZipFile(zips[0]) as archive:
        infos = archive.infolist()
        names = [info.filename for info in infos]
        folders = [n for n in names if n.endswith("/")]
        files = [n for n in names if not n.endswith("/")]
        if names != sorted(folders) + sorted(files):
            failures.append(f"entries not in sorted order: {names}")
        wanted = {f"{make_package.PLUGIN_DIR}/{n}" for n in
                  ("Tarnwick.dll", "config.json", "INSTALL.txt")}
        if set(files) != wanted:
            failures.append(f"files {sorted(files)}, not {sorted(wanted)}")
        dates = {info.date_time for info in infos}
        if len(dates) != 1:
            failures.append(f"entries carry different dates: {sorted(dates)}")

    for failure in failures:
        print(f"FAILED: {failure}")
    print("package reproducible" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
