"""Puts the tests' shared Python (tests/support) on PYTHONPATH for the
measuring scripts, which are run by hand, not by CTest: imported before
them, it starts the script again with it there, as CTest gives it to the
tests."""

import os
import pathlib
import sys

SUPPORT = str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "support")
PATHS = [path for path in os.environ.get("PYTHONPATH", "").split(os.pathsep) if path]
if SUPPORT not in PATHS:
    os.execve(sys.executable, [sys.executable, *sys.argv],
              dict(os.environ, PYTHONPATH=os.pathsep.join([SUPPORT, *PATHS])))
