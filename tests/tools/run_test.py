"""tools/run as a user first starts it, in a fresh Wine prefix of its own
(KORVEL_WINEPREFIX) on the build tree's display:

    run_test.py BUILD

1. The first start says on the console that it makes the prefix and about
   how long that takes, then the seconds it took; Korvel's window shows and
   a close ends tools/run with exit code 0.
2. The prefix has the font settings: Japanese glyphs for the menu, and,
   where Wine's own fonts are installed, their folder, so that the menu's
   symbols are drawn.
3. The second start says nothing of a prefix.

tools/run builds korvel.exe in the win32 preset first, which the test run
has already built. The prefix (some 1.3 GB) is removed afterwards.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

import korvel_driver as kd

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Run(kd.Korvel):
    """One tools/run, its console output read whole at its end."""

    def __init__(self, build, prefix, cwd):
        self.build = str(pathlib.Path(build).resolve())
        self.env = dict(os.environ, DISPLAY=kd.display_of(self.build), KORVEL_WINEPREFIX=str(prefix))
        self.started = time.monotonic()
        self.process = subprocess.Popen([str(kd.TOOLS / "run")], cwd=cwd, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.window = None

    def finish(self, what):
        """Closes the window; the console's text."""
        try:
            self.find_window(timeout=240)
            self.close_expecting_success(failures)
        except (RuntimeError, TimeoutError) as error:
            failures.append(f"{what}: {error}")
            self.kill()
        return self.process.stdout.read().decode(errors="replace")


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="korvel-run-"))
    prefix = scratch / "prefix"
    try:
        started = time.monotonic()
        console = Run(build, prefix, scratch).finish("the first start")
        print(f"run_test: the first start, to a closed window, took {time.monotonic() - started:.1f} s")
        making = re.search(r"^run: creating Korvel's Wine prefix in (.*), once: this takes (.*)$", console, re.M)
        made = re.search(r"^run: the prefix is made \((\d+) s\); starting Korvel$", console, re.M)
        check(making is not None and making.group(1) == str(prefix) and "second" in making.group(2),
              f"the first start does not say that it makes the prefix:\n{console}")
        check(made is not None and making is not None and made.start() > making.start(),
              f"the first start does not tell the seconds it took:\n{console}")
        # The registry reaches its files as the prefix's server ends.
        subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=str(prefix)), timeout=60)
        user = (prefix / "user.reg").read_text(encoding="utf-16-le" if (prefix / "user.reg").read_bytes()[:2] ==
                                               b"\xff\xfe" else "latin-1", errors="replace")
        check('"MS UI Gothic"="IPAPGothic"' in user, "the prefix has no Japanese font for the menu")
        if pathlib.Path("/usr/share/wine/fonts/marlett.ttf").is_file():
            check('"Path"="Z:\\\\usr\\\\share\\\\wine\\\\fonts"' in user,
                  "the prefix does not name the folder of Wine's own fonts")
        console = Run(build, prefix, scratch).finish("the second start")
        check("prefix" not in console, f"the second start speaks of a prefix:\n{console}")
    finally:
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=str(prefix)), capture_output=True)
        subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=str(prefix)), capture_output=True,
                       timeout=60)
        shutil.rmtree(scratch, ignore_errors=True)
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
