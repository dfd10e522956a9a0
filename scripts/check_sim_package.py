#!/usr/bin/env python3
"""Checks the admin's tools as an admin gets them: the archive of make_sim_package.py, unpacked
into an empty folder outside the build tree and run from there alone.

1. The same bytes: packaging the inputs and copies of them (other file times, made in the
   opposite order) gives identical archives, entries sorted, one date, fixed permissions.
2. Self-contained: a Windows program or DLL imports only Windows' own DLLs and the package's, and
   carries no time stamp; a Linux program and plugin find their libraries through a run path of
   $ORIGIN, and nothing in the package names the build folder.
3. The same answers: each command of a table (check on good, warned, refused and unreadable
   files at a path with blanks, classes, preview --html, run --html, a usage error) gives the
   output, the page and the exit status of the Linux build's own tarnwick-sim (--reference),
   once each side's paths are named alike. A Windows package runs under wine (--wine-env,
   --prefix), its files at C:\\ARK Server\\..., the reference's at the same path below a folder.
4. Non-ASCII text printed reaches a terminal (a Windows console under wine) as the same text.
5. serve: the unpacked program serves the server folder of that path, answers tw.reload over
   RCON with the plugin's replies (taken, then refused), and stops cleanly on quit.

    check_sim_package.py INPUTS (as make_sim_package.py) --name ARCHIVE-NAME --reference SIM
                         --work DIR [--wine-env SCRIPT --prefix DIR]

Exit status 0 when every check passed; each failure is printed.
"""

import argparse
import json
import os
import pty
import re
import select
import shutil
import socket
import struct
import subprocess
import sys
import tarfile
import tempfile
import threading
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_package  # noqa: E402
import make_package  # noqa: E402
import make_sim_package  # noqa: E402

# The folder a server's plugin config lies in on Windows, as an admin passes it to check.
SERVER_PARTS = ["ARK Server", "ShooterGame", "Binaries", "Win64"]
CONFIG_PARTS = SERVER_PARTS + ["ArkApi", "Plugins", "Tarnwick", "config.json"]
TESTS_PARTS = ["ARK Server", "config tries"]
INPUT_LIMIT = 64 * 1024 * 1024
# The Windows system DLLs a packaged program or library may import: everything else it imports
# must lie beside it in the package.
WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll", "ws2_32.dll", "user32.dll", "advapi32.dll",
                "shell32.dll", "bcrypt.dll", "ntdll.dll"}


class Failures(list):
    def check(self, condition, message):
        if not condition:
            self.append(message)
        return condition


# --- 1. the same bytes -------------------------------------------------------------------------

def copy_inputs(args, folder, reverse, mtime):
    """A copy of every input in `folder`, made in the given order, all with file time `mtime`;
    returns an argparse namespace naming the copies."""
    os.makedirs(os.path.join(folder, "examples"))
    single = [("program", args.program)] + [("library", p) for p in args.library] + \
             [("readme", args.readme)] + [("doc", p) for p in args.doc]
    examples = [os.path.join(args.examples, n) for n in sorted(os.listdir(args.examples))]
    copies = argparse.Namespace(strip=args.strip, library=[], doc=[],
                                examples=os.path.join(folder, "examples"))
    jobs = [(kind, path, os.path.join(folder, f"{index}", os.path.basename(path)))
            for index, (kind, path) in enumerate(single)]
    jobs += [("example", path, os.path.join(copies.examples, os.path.basename(path)))
             for path in examples if os.path.isfile(path)]
    for kind, source, target in reversed(jobs) if reverse else jobs:
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target)
        os.utime(target, (mtime, mtime))
    for kind, _, target in jobs:
        if kind in ("library", "doc"):
            getattr(copies, kind).append(target)
        elif kind != "example":
            setattr(copies, kind, target)
    return copies


def entries(archive_path):
    """[(name, date or mtime, mode, owner)] of the archive's entries, in their order."""
    if archive_path.endswith(".zip"):
        with zipfile.ZipFile(archive_path) as archive:
            return [(i.filename, i.date_time, i.external_attr >> 16, None)
                    for i in archive.infolist()]
    with tarfile.open(archive_path) as archive:
        return [(m.name + ("/" if m.isdir() else ""), m.mtime, m.mode,
                 (m.uid, m.gid, m.uname, m.gname)) for m in archive.getmembers()]


def check_same_bytes(args, failures):
    """Packages the inputs and copies of them; returns the first archive."""
    epoch = make_package.source_date()
    archives = []
    # The inputs as the build made them, then copies of them an hour apart in file times.
    for run, (reverse, mtime) in enumerate(((False, None), (True, 1_700_003_600))):
        folder = os.path.join(args.work, f"run{run}")
        inputs = args if mtime is None else copy_inputs(args, os.path.join(folder, "inputs"),
                                                         reverse, mtime)
        out = os.path.join(folder, args.name)
        digest = make_sim_package.make_sim_package(inputs, out, os.path.join(folder, "stage"),
                                                   epoch)
        print(f"run {run + 1}: SHA-256 {digest}")
        archives.append(out)
    with open(archives[0], "rb") as a, open(archives[1], "rb") as b:
        failures.check(a.read() == b.read(), "the two archives differ")
    if archives[0].endswith(".tar.gz"):
        with open(archives[0], "rb") as f:
            header = f.read(10)
        # Flags (byte 3) without FNAME, and MTIME (bytes 4-7) zero.
        failures.check(header[3] & 0x08 == 0 and header[4:8] == b"\0\0\0\0",
                       f"the gzip header carries a name or a time: {header.hex()}")

    listed = entries(archives[0])
    names = [name for name, _, _, _ in listed]
    folders = [n for n in names if n.endswith("/")]
    files = [n for n in names if not n.endswith("/")]
    failures.check(names == sorted(folders) + sorted(files), f"entries not sorted: {names}")
    failures.check(len({date for _, date, _, _ in listed}) == 1, "entries carry different dates")
    top = make_sim_package.top_folder(args.name) + "/"
    failures.check(all(n.startswith(top) for n in names), f"an entry outside {top}: {names}")
    binaries = {top + os.path.basename(p) for p in [args.program] + args.library}
    zip_file = args.name.endswith(".zip")  # no program bit on Windows: every file 644
    for name, _, mode, owner in listed:
        wanted = 0o755 if name.endswith("/") or (name in binaries and not zip_file) else 0o644
        failures.check(mode & 0o7777 == wanted, f"{name}: mode {mode & 0o7777:o}, not {wanted:o}")
        failures.check(owner in (None, (0, 0, "", "")), f"{name}: owner {owner}")
    for wanted in sorted(binaries) + [top + "README.txt", top + "examples/config.json"]:
        failures.check(wanted in files, f"{wanted} is not in the package")
    return archives[0]


# --- 2. self-contained -------------------------------------------------------------------------

def pe_imports(path):
    """The DLL names of the PE image's import directory."""
    with open(path, "rb") as f:
        data = f.read()
    pe = int.from_bytes(data[0x3C:0x40], "little")
    sections_count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], \
        struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
    sections = []
    for i in range(sections_count):
        at = optional + optional_size + 40 * i
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
            "<IIII", data, at + 8)
        sections.append((virtual_address, virtual_size, raw_offset, raw_size))
    rva, size = struct.unpack_from("<II", data, directories + 8)
    names = []
    at = check_package.rva_to_offset(sections, rva) if rva and size else None
    while at is not None:
        name_rva = struct.unpack_from("<I", data, at + 12)[0]
        if name_rva == 0:
            break
        start = check_package.rva_to_offset(sections, name_rva)
        names.append(data[start:data.index(b"\0", start)].decode("ascii"))
        at += 20
    return names


def elf_run_paths(path):
    """The RPATH and RUNPATH entries of an ELF file's dynamic section, as readelf shows them."""
    shown = subprocess.run(["readelf", "-d", path], check=True, capture_output=True,
                           text=True).stdout
    return re.findall(r"\((?:RPATH|RUNPATH)\)\s+Library r(?:un)?path: \[(.*)\]", shown)


def check_self_contained(args, folder, failures):
    binaries = [os.path.join(folder, os.path.basename(p)) for p in [args.program] + args.library]
    shipped = {os.path.basename(p).lower() for p in binaries}
    build_folder = os.path.dirname(os.path.abspath(args.program)).encode()
    for path in binaries:
        name = os.path.basename(path)
        with open(path, "rb") as f:
            failures.check(build_folder not in f.read(), f"{name} names the build folder")
        if args.wine_env:
            imports = pe_imports(path)
            print(f"{name} imports {', '.join(imports)}")
            for dll in imports:
                failures.check(dll.lower() in WINDOWS_DLLS | shipped,
                               f"{name} imports {dll}, neither Windows' own nor in the package")
            for field, value in check_package.pe_time_stamps(path).items():
                failures.check(value == 0, f"{name}: {field} TimeDateStamp is {value:#x}")
        elif "tarnwick_host" not in name:
            # The program, and the plugin it loads: each finds the host's library beside itself.
            failures.check(elf_run_paths(path) == ["$ORIGIN"],
                           f"{name}: run path {elf_run_paths(path)}, not [$ORIGIN]")
    if not args.wine_env:
        program = binaries[0]
        shown = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
        host = os.path.join(folder, "libtarnwick_host.so")
        failures.check(f"libtarnwick_host.so => {host} " in shown,
                       f"ldd does not find libtarnwick_host.so in {folder}:\n{shown}")


# --- 3. the same answers -----------------------------------------------------------------------

class Side:
    """One program and the files it is given: `root` stands for C:\\ on Windows."""

    def __init__(self, command, root, windows, cwd):
        self.command, self.root, self.windows, self.cwd = command, root, windows, cwd

    def host(self, parts):
        return os.path.join(self.root, *parts)

    def arg(self, parts):
        return "C:\\" + "\\".join(parts) if self.windows else self.host(parts)

    @staticmethod
    def env():
        # Nothing of the caller's may point the program at another plugin or password. Wine
        # turns a console's text into the terminal's encoding by the locale: UTF-8 here.
        env = {k: v for k, v in os.environ.items() if not k.startswith("TARNWICK_")}
        env["LC_ALL"] = "C.UTF-8"
        return env

    def run(self, arguments, stdin=b"", timeout=120):
        done = subprocess.run(self.command + arguments, input=stdin, capture_output=True,
                              cwd=self.cwd, env=self.env(), timeout=timeout)
        return done.returncode, self.text(done.stdout), self.text(done.stderr)

    def text(self, output):
        # The C runtime writes standard output and error in text mode on Windows: each line ends
        # in CR LF there, as a Windows program's lines do. Everything else must be the same.
        text = output.decode("utf-8", "replace")
        return text.replace("\r\n", "\n") if self.windows else text


CRLF_BOM = '\ufeff{\r\n  "IntervalToKil": 60,\r\n  "IgnoreDinos": ["Dodo"]\r\n}\r\n'
# Non-ASCII text the check shows back, so that a code page on the way would show.
MISTAKES = ('{"IgnoreDinos": ["Rëx ü", "Blueprint\'/Game/PrimalEarth/Dinos/Rex/'
            'Rëx_Character_BP.Rex_Character_BP\'"], "IntervalToKil": 60}\n')
INPUTS = {
    "config.json": None,  # examples/config.json, at the server's own path
    "mistakes.json": MISTAKES,
    "refused.json": '{"IntervalToKill": "300"}\n',
    "notepad.json": CRLF_BOM,
    "broken.json": '{\r\n  "IntervalToKill": 300,\r\n  "IgnoreDinos": [\r\n}\r\n',
    "deep.json": "[" * 101 + "]" * 101,
}


def lay_out_inputs(side, examples):
    shutil.rmtree(side.host(["ARK Server"]), ignore_errors=True)
    for name, text in INPUTS.items():
        parts = CONFIG_PARTS if name == "config.json" else TESTS_PARTS + [name]
        os.makedirs(os.path.dirname(side.host(parts)), exist_ok=True)
        if text is None:
            shutil.copyfile(os.path.join(examples, "config.json"), side.host(parts))
        else:
            with open(side.host(parts), "w", encoding="utf-8", newline="") as f:
                f.write(text)
    with open(side.host(TESTS_PARTS + ["big.json"]), "wb") as f:
        f.truncate(INPUT_LIMIT + 1)


def cases():
    """(label, arguments, standard input, exit status, page written); a list in the arguments
    is a path below C:\\ (or the reference's folder)."""
    tries = lambda name: TESTS_PARTS + [name]  # noqa: E731
    page = TESTS_PARTS + ["page.html"]
    return [
        ("check at the server's path", ["check", CONFIG_PARTS], b"", 0, None),
        ("check with warnings", ["check", tries("mistakes.json")], b"", 0, None),
        ("check --json", ["check", "--json", tries("mistakes.json")], b"", 0, None),
        ("check --strict", ["check", "--strict", tries("mistakes.json")], b"", 1, None),
        ("check refused", ["check", tries("refused.json")], b"", 1, None),
        ("check CR LF and BOM", ["check", tries("notepad.json")], b"", 0, None),
        ("check CR LF, not JSON", ["check", tries("broken.json")], b"", 1, None),
        ("check of standard input", ["check", "-"], CRLF_BOM.encode(), 0, None),
        ("check a folder", ["check", ["ARK Server"]], b"", 2, None),
        ("check a missing file", ["check", tries("missing.json")], b"", 2, None),
        ("check over 64 MiB", ["check", tries("big.json")], b"", 2, None),
        ("check nested too deep", ["check", tries("deep.json")], b"", 2, None),
        ("classes", ["classes", "rex"], b"", 0, None),
        ("classes --json", ["classes", "--json", "tek", "rex"], b"", 0, None),
        ("classes, none found", ["classes", "nosuchcreature"], b"", 1, None),
        ("preview --html", ["preview", CONFIG_PARTS, "--html", page], b"", 0, page),
        ("run --html", ["run", "examples/demo.json", "--server-dir", TESTS_PARTS + ["run"],
                        "--html", page], b"", 0, page),
        ("unknown command", ["chek", CONFIG_PARTS], b"", 2, None),
        ("--version", ["--version"], b"", 0, None),
    ]


# What differs between any two runs: the time a run took on the wall clock.
WALL_TIME = re.compile(r"Wall time: [0-9.]+ s")


def named_alike(text, side, arguments):
    """`text` with each path the side was given written as the reference would write it, and
    without the page's line-break hints (placed by the length of the path's parts)."""
    text = WALL_TIME.sub("Wall time: <measured>", text.replace("<wbr>", ""))
    pairs = []
    for argument in arguments:
        if isinstance(argument, list):
            pairs.append((side.arg(argument), "<" + "/".join(argument) + ">"))
    pairs.append((side.arg(TESTS_PARTS), "<" + "/".join(TESTS_PARTS) + ">"))
    for path, name in sorted(pairs, key=lambda pair: -len(pair[0])):
        text = text.replace(json.dumps(path)[1:-1], name).replace(path, name)
    return text


def answer(side, case):
    label, arguments, stdin, _, page = case
    if page:
        with open(side.host(page), "w"):
            pass
    status, out, err = side.run([side.arg(a) if isinstance(a, list) else a for a in arguments],
                                stdin)
    shown = ""
    if page:
        with open(side.host(page), encoding="utf-8") as f:
            shown = f.read()
    return tuple(named_alike(t, side, arguments) for t in (out, err, shown)), status


def first_different_line(a, b):
    for number, (x, y) in enumerate(zip(a.splitlines(), b.splitlines()), 1):
        if x != y:
            return f"line {number}:\n      reference: {x[:300]}\n      package:   {y[:300]}"
    return None if a == b else "the length"


def check_same_answers(package, reference, examples, failures):
    for side in (package, reference):
        lay_out_inputs(side, examples)
    for case in cases():
        label, _, _, wanted, _ = case
        (texts, status), (reference_texts, reference_status) = answer(package, case), \
            answer(reference, case)
        problems = []
        if status != reference_status or status != wanted:
            problems.append(f"exit {status}, reference {reference_status}, wanted {wanted}")
        for what, mine, theirs in zip(("output", "errors", "page"), texts, reference_texts):
            difference = first_different_line(theirs, mine)
            if difference:
                problems.append(f"{what} differs at {difference}")
        if failures.check(not problems, f"{label}: " + "; ".join(problems)):
            print(f"same    {label}: exit {status}, {len(texts[0].splitlines())} lines of "
                  f"output, {len(texts[1].splitlines())} of errors")


# --- 4. non-ASCII text in a terminal ----------------------------------------------------------

def in_terminal(side, arguments, timeout=120):
    """Runs the side's program with its output on a terminal of its own (a pseudo-terminal: under
    wine, a Windows console); returns the exit status and what the terminal got."""
    master, slave = pty.openpty()
    process = subprocess.Popen(side.command + arguments, cwd=side.cwd, env=side.env(),
                               stdin=subprocess.DEVNULL, stdout=slave, stderr=slave)
    os.close(slave)
    shown = b""
    try:
        while select.select([master], [], [], timeout)[0]:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal closed: every program holding it has ended
                break
            if not chunk:
                break
            shown += chunk
    finally:
        os.close(master)
    try:
        return process.wait(timeout=timeout), shown.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait(), shown.decode("utf-8", "replace")


def check_terminal(side, failures):
    """The check's warnings hold the entries as written, "Rëx ü" among them: a Windows console
    shows its own code page unless the program writes it UTF-16 (as "R├½x ├╝" in code page 437,
    "RÃ«x Ã¼" through the C runtime's conversion)."""
    status, shown = in_terminal(side, ["check", side.arg(TESTS_PARTS + ["mistakes.json"])])
    wanted = 'IgnoreDinos[0] "R\u00ebx \u00fc"'
    if failures.check(status == 0 and wanted in shown,
                      f"the terminal did not show {wanted} (exit {status}):\n{shown[:2000]!r}"):
        print(f"terminal: {wanted} shown, exit {status}")


# --- 5. serve ----------------------------------------------------------------------------------

AUTH, AUTH_RESPONSE, EXEC, RESPONSE_VALUE = 3, 2, 2, 0
PASSWORD = "package check"


def rcon_command(port, command):
    """Logs in over RCON, sends `command` and returns the body of its reply."""
    with socket.create_connection(("127.0.0.1", port), timeout=60) as connection:
        def send(request_id, kind, body):
            payload = struct.pack("<ii", request_id, kind) + body.encode() + b"\0\0"
            connection.sendall(struct.pack("<i", len(payload)) + payload)

        buffer = b""

        def receive():
            nonlocal buffer
            while len(buffer) < 4 or len(buffer) < 4 + struct.unpack("<i", buffer[:4])[0]:
                chunk = connection.recv(4096)
                if not chunk:
                    raise RuntimeError("the RCON connection closed")
                buffer += chunk
            size = struct.unpack("<i", buffer[:4])[0]
            frame, buffer = buffer[4:4 + size], buffer[4 + size:]
            request_id, kind = struct.unpack("<ii", frame[:8])
            return request_id, kind, frame[8:-2].decode("utf-8", "replace")

        send(1, AUTH, PASSWORD)
        while True:
            request_id, kind, _ = receive()
            if kind == AUTH_RESPONSE:
                if request_id != 1:
                    raise RuntimeError("the RCON login was refused")
                break
        send(2, EXEC, command)
        while True:
            request_id, kind, body = receive()
            if request_id == 2 and kind == RESPONSE_VALUE:
                return body


class Serving:
    """serve started on the side's server folder; its output read on a thread."""

    def __init__(self, side):
        password_file = TESTS_PARTS + ["rcon password.txt"]
        with open(side.host(password_file), "w") as f:
            f.write(PASSWORD + "\n")
        self.process = subprocess.Popen(
            side.command + ["serve", "--server-dir", side.arg(SERVER_PARTS), "--creatures", "20",
                            "--seed", "1", "--rcon-port", "0", "--rcon-password-file",
                            side.arg(password_file)],
            cwd=side.cwd, env=side.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT)
        self.lines, self.port = [], None
        self.changed = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            with self.changed:
                self.lines.append(line)
                match = re.match(r"RCON listening on 127\.0\.0\.1:(\d+)", line)
                if match:
                    self.port = int(match.group(1))
                self.changed.notify_all()
        with self.changed:
            self.lines.append(None)  # the end of the output
            self.changed.notify_all()

    def wait_for(self, text, timeout=60):
        """Waits for a line holding `text`; False when the output ends or time runs out first."""
        with self.changed:
            self.changed.wait_for(lambda: None in self.lines or
                                  any(text in line for line in self.lines if line), timeout)
            return any(text in line for line in self.lines if line)

    def stop(self):
        try:
            self.process.stdin.write(b"quit\n")
            self.process.stdin.close()
        except OSError:
            pass
        try:
            return self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def check_serve(side, failures):
    serving = Serving(side)
    try:
        if not failures.check(serving.wait_for("Ready."),
                              "serve did not get ready:\n" + "\n".join(filter(None, serving.lines))):
            return
        replies = [rcon_command(serving.port, "tw.reload")]
        with open(side.host(CONFIG_PARTS), "w") as f:
            f.write('{"IntervalToKill": "soon"}\n')
        replies.append(rcon_command(serving.port, "tw.reload"))
        wanted = ["Tarnwick: Reloaded config", "Tarnwick: Failed to reload config"]
        failures.check(replies == wanted, f"serve's RCON replies {replies}, not {wanted}")
        failures.check(serving.wait_for("IntervalToKill: type must be number, but is string"),
                       "serve did not print the check of the refused file")
    finally:
        status = serving.stop()
    failures.check(status == 0, f"serve exited with {status}")
    failures.check(serving.wait_for("Clean-up at unload: clean"),
                   "serve did not report a clean unload:\n" + "\n".join(filter(None, serving.lines)))
    print(f"serve: RCON replies {replies}, exit {status}")


# --- the whole check ---------------------------------------------------------------------------

def unpack(archive, into):
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as z:
            z.extractall(into)
    else:
        with tarfile.open(archive) as t:
            # The "data" filter where this Python has it: the archive is our own, but unpacked as
            # any archive should be.
            if hasattr(tarfile, "data_filter"):
                t.extractall(into, filter="data")
            else:
                t.extractall(into)
    return os.path.join(into, make_sim_package.top_folder(archive))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    make_sim_package.add_input_arguments(parser)
    parser.add_argument("--name", required=True, help="the archive's file name (.zip, .tar.gz)")
    parser.add_argument("--reference", required=True, help="the Linux build's tarnwick-sim")
    parser.add_argument("--work", required=True, help="scratch folder in the build tree")
    parser.add_argument("--wine-env", help="scripts/wine-env.sh, for a Windows package")
    parser.add_argument("--prefix", help="the wine prefix its programs run in")
    args = parser.parse_args()
    if not os.path.exists(args.reference):
        sys.exit(f"no reference tarnwick-sim at {args.reference}: build the Linux build first")
    failures = Failures()
    shutil.rmtree(args.work, ignore_errors=True)
    archive = check_same_bytes(args, failures)

    # Outside the build tree, and empty but for the archive's folder.
    with tempfile.TemporaryDirectory(prefix="tarnwick-package-") as scratch:
        folder = unpack(archive, os.path.join(scratch, "unpacked"))
        check_self_contained(args, folder, failures)
        program = os.path.join(folder, os.path.basename(args.program))
        if args.wine_env:
            package = Side([args.wine_env, args.prefix, "--", program],
                           os.path.join(args.prefix, "drive_c"), True, folder)
        else:
            package = Side([program], os.path.join(scratch, "files"), False, folder)
        reference = Side([args.reference], os.path.join(scratch, "reference"), False, folder)
        try:
            check_same_answers(package, reference, os.path.join(folder, "examples"), failures)
            check_terminal(package, failures)
            check_serve(package, failures)
        finally:
            shutil.rmtree(package.host(["ARK Server"]), ignore_errors=True)

    for failure in failures:
        print(f"FAILED: {failure}")
    print("package checked" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
