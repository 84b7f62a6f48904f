"""Drives saver_parent.exe (tests/saver/saver_parent_win.cpp), the window
that the tests hand to korvel.scr as the screensaver settings do."""

import os
import signal
import subprocess
import time

import korvel_driver as kd


class Parent(kd.Korvel):
    """saver_parent.exe: a window of client size width x height at (100, 100)
    and its line protocol."""

    def __init__(self, build, exe, width, height, inprocess=False, cwd=None):
        args = [str(width), str(height)] + (["inprocess"] if inprocess else [])
        super().__init__(build, exe, args, cwd=cwd, timeout=120, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         encoding="utf-8", errors="replace", start_new_session=True)
        self.hwnd = int(self.process.stdout.readline().split()[1])

    def ask(self, command):
        """The answer's words; ["gone"] once the process has ended."""
        try:
            self.process.stdin.write(command + "\n")
            self.process.stdin.flush()
        except OSError:
            return ["gone"]
        return self.process.stdout.readline().split() or ["gone"]

    def line(self, command):
        """The answer as one line, for answers that hold text."""
        try:
            self.process.stdin.write(command + "\n")
            self.process.stdin.flush()
        except OSError:
            return "gone"
        return self.process.stdout.readline().rstrip("\n") or "gone"

    def poll(self, command, good, seconds=15.0):
        """Asks until good(answer), the process ends or the time is up;
        returns the last answer."""
        end = time.monotonic() + seconds
        while True:
            answer = self.ask(command)
            if good(answer) or answer == ["gone"] or time.monotonic() > end:
                return answer
            time.sleep(0.1)

    def shown(self):
        """Itself, once its X window is found, for captures."""
        self.find_window(name=f"^Korvel saver test parent {self.hwnd}$")
        return self

    def kill(self):
        """Kills its process outright, as a crash would end it."""
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()

    def end(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(timeout=15)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
