#!/usr/bin/python3
"""Plays tests/determinism/five_days.json headless with a fixed seed and compares the hash of the final
state dump with the one stored in tests/data/five_days.sha256; `record` stores the hash of this run instead.

Usage: tools/determinism.py check|record FOGBOUND
"""
import hashlib
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
SCRIPT = ROOT / "tests/determinism/five_days.json"
STORED = ROOT / "tests/data/five_days.sha256"
SEED = "5"


def play(fogbound: str) -> str:
    with tempfile.TemporaryDirectory(prefix="fogbound_determinism_") as tmp:
        dump = pathlib.Path(tmp) / "dump.json"
        run = subprocess.run([fogbound, "--headless", "--seed", SEED, "--script", str(SCRIPT), "--dump", str(dump),
                              "--data-dir", tmp + "/data", "--settings", tmp + "/data/settings.json"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.exit(f"the five-day game failed (status {run.returncode}):\n{run.stderr.strip()}")
        return hashlib.sha256(dump.read_bytes()).hexdigest()


def main() -> int:
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "record"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    digest = play(sys.argv[2])
    if sys.argv[1] == "record":
        STORED.write_text(digest + "\n")
        print(f"recorded {digest} in {STORED.relative_to(ROOT)}")
        return 0
    stored = STORED.read_text().strip()
    if digest != stored:
        print(f"the five-day game played differently: dump hash {digest}, stored {stored}.\n"
              f"If the change is meant, re-record with ./dev record-determinism.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
