#!/usr/bin/env python3
"""Writes the package an admin installs, dist/Tarnwick-<version>.zip, the same bytes every time.

The zip holds ArkApi/Plugins/Tarnwick/ with the plugin DLL (debug information and symbol table
stripped),
config.json and INSTALL.txt. Two runs from the same inputs give the same bytes: the entries come
in a fixed (sorted) order, each with the same date (SOURCE_DATE_EPOCH when set, else 1980-01-01
00:00, the first a zip can hold), the same permissions and the same compression; nothing of the
machine, the user, the moment or the commit goes in, so the zip's hash changes only when what it
holds changes. The DLL itself carries no time stamp (the Windows build links with
--no-insert-timestamp; scripts/check_package.py checks it).

    make_package.py --dll Tarnwick.dll --strip STRIP --config config.json --install INSTALL.txt
                    --stage DIR --out ZIP

DIR is emptied and receives the unzipped layout, for inspection. Prints the zip's path and its
SHA-256.
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import time
import zipfile

PLUGIN_DIR = "ArkApi/Plugins/Tarnwick"
# The oldest time a zip entry can carry (the DOS date format starts in 1980).
ZIP_EPOCH = 315532800


def source_date():
    """Seconds since 1970 for every entry: SOURCE_DATE_EPOCH when set, else 1980-01-01."""
    value = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not value:
        return ZIP_EPOCH
    try:
        return max(int(value), ZIP_EPOCH)
    except ValueError:
        sys.exit(f"make_package.py: SOURCE_DATE_EPOCH must be whole seconds, not {value!r}")


def stage(dll, strip, config, install, stage_dir):
    """Lays the package out under stage_dir; returns {name in the zip: file on disk}."""
    if os.path.isdir(stage_dir):
        shutil.rmtree(stage_dir)
    plugin_dir = os.path.join(stage_dir, *PLUGIN_DIR.split("/"))
    os.makedirs(plugin_dir)
    files = {
        "Tarnwick.dll": os.path.join(plugin_dir, "Tarnwick.dll"),
        "config.json": os.path.join(plugin_dir, "config.json"),
        "INSTALL.txt": os.path.join(plugin_dir, "INSTALL.txt"),
    }
    # Debug information and the symbol table stay in the build tree's copy: the symbols refer to the
    # debug sections by number, and so differ between two builds at another debug level (CI's line
    # tables only) where the code is the same. Rewriting a PE image, strip stamps it with
    # the time now unless SOURCE_DATE_EPOCH says otherwise: 0 keeps the linker's "no time stamp".
    subprocess.run([strip, "--strip-all", "-o", files["Tarnwick.dll"], dll], check=True,
                   env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
    shutil.copyfile(config, files["config.json"])
    shutil.copyfile(install, files["INSTALL.txt"])
    return {f"{PLUGIN_DIR}/{name}": path for name, path in files.items()}


def write_zip(files, out, epoch):
    """Writes the zip: folders, then files, in sorted order, each entry with the same fixed
    metadata."""
    date_time = time.gmtime(epoch)[:6]
    folders = set()
    for name in files:
        parts = name.split("/")[:-1]
        folders.update("/".join(parts[:i]) + "/" for i in range(1, len(parts) + 1))
    entries = sorted(folders) + sorted(files)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    partial = out + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in entries:
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3  # Unix, so that the permissions below are read
            if name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10  # a folder
                archive.writestr(info, b"")
            else:
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(files[name], "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)
    os.replace(partial, out)


def make_package(dll, strip, config, install, stage_dir, out, epoch):
    write_zip(stage(dll, strip, config, install, stage_dir), out, epoch)
    with open(out, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dll", required=True)
    parser.add_argument("--strip", required=True, help="the mingw strip program")
    parser.add_argument("--config", required=True)
    parser.add_argument("--install", required=True)
    parser.add_argument("--stage", required=True, help="folder for the unzipped layout")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    digest = make_package(args.dll, args.strip, args.config, args.install, args.stage, args.out,
                          source_date())
    print(f"Packaged {args.out}\nSHA-256 {digest}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
