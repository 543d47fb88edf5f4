#!/usr/bin/env python3
"""Writes the site's service worker, which caches every file of the build under a name made from
their contents, and prints what the whole site weighs as a browser transfers it: each file
gzip-compressed as a web server sends it, or as it is where that is no smaller (PNGs, fonts).

usage: site_worker.py SITE_DIR TEMPLATE OUT FILE...   (FILE relative to SITE_DIR)
"""
import gzip
import hashlib
import json
import sys
from pathlib import Path

# What the site may weigh, transferred, at most.
BUDGET_BYTES = 500_000


def transferred(data):
    return min(len(data), len(gzip.compress(data, compresslevel=6, mtime=0)))


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    site, template, out, *files = sys.argv[1:]
    files = sorted(set(files))
    build = hashlib.sha256()
    total = 0
    for name in files:
        data = (Path(site) / name).read_bytes()
        build.update(f"{name}\0{len(data)}\0".encode())
        build.update(data)
        total += transferred(data)
    worker = (Path(template).read_text().replace("@BUILD@", build.hexdigest()[:16])
              .replace("@FILES@", json.dumps(files, indent=2)))
    Path(out).write_text(worker)
    total += transferred(worker.encode())
    print(f"site: {len(files) + 1} files, {total / 1000:.1f} kB as transferred (gzip), "
          f"of at most {BUDGET_BYTES // 1000} kB")
    if total > BUDGET_BYTES:
        raise SystemExit(f"the site weighs more than {BUDGET_BYTES // 1000} kB as transferred")


if __name__ == "__main__":
    main()
