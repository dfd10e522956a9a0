#!/usr/bin/env python3
"""Writes dist/tarnwick-check.html: the check in a browser page, one self-contained file.

The page is sim/web/check_page.html with its style (check_page.css) and one script: the
WebAssembly module of the check (Emscripten's build of sim/web, gzip-compressed and in base64: a
third of the bytes for the browser to read before the script runs), Emscripten's loader of it,
and the page's own script (check_page.js), which shows what the module answers. The content
security policy lets nothing be requested and nothing run but that one script, by its hash, and
the module it compiles. The same inputs give the same bytes.

Usage: make_check_page.py --module BUILD/tarnwick-check.js --out PAGE.html --version X.Y.Z
(the module's .wasm lies beside its .js; the build runs this, see sim/web/CMakeLists.txt)
"""

import argparse
import base64
import gzip
import hashlib
import os
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PARTS = ROOT / "sim" / "web"


def script_of(module_js, wasm):
    loader = module_js.read_text(encoding="utf-8")
    page = (PARTS / "check_page.js").read_text(encoding="utf-8")
    # mtime 0: the same bytes from every build.
    packed = gzip.compress(wasm.read_bytes(), compresslevel=9, mtime=0)
    encoded = base64.b64encode(packed).decode("ascii")
    script = f"const TW_MODULE_GZIP_BASE64 = '{encoded}';\n{loader}\n{page}"
    # The HTML parser ends a script at the first "</script", whatever the script means by it.
    if "</script" in script.lower():
        sys.exit("make_check_page.py: the script holds </script, which would end it early")
    return script


def page_of(script, version):
    digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode("ascii")
    policy = ("default-src 'none'; style-src 'unsafe-inline'; "
              f"script-src 'sha256-{digest}' 'wasm-unsafe-eval'")
    html = (PARTS / "check_page.html").read_text(encoding="utf-8")
    for key, value in (("@POLICY@", policy), ("@VERSION@", version),
                       ("@STYLE@", (PARTS / "check_page.css").read_text(encoding="utf-8"))):
        if key not in html:
            sys.exit(f"make_check_page.py: check_page.html has no {key}")
        html = html.replace(key, value)
    # The script goes in last, so that no placeholder is looked for inside it.
    head, marker, tail = html.partition("@SCRIPT@")
    if not marker:
        sys.exit("make_check_page.py: check_page.html has no @SCRIPT@")
    return head + script + tail


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--module", type=pathlib.Path, required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    html = page_of(script_of(args.module, args.module.with_suffix(".wasm")), args.version)
    args.out.parent.mkdir(parents=True, exist_ok=True)
    partial = args.out.with_name(args.out.name + ".partial")
    partial.write_bytes(html.encode("utf-8"))
    os.replace(partial, args.out)
    print(f"wrote {args.out}: {len(html.encode('utf-8')):,} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
