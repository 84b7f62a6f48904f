"""Displays beside the build tree's own for the tests and measurements that
need another screen size: a second Xvfb, and the prefix's wineserver moved
onto it and back.

Wine 8 keeps the screen's size in the wineserver as the first display told
it, so a program on another display under the same server gets the first
one's size: a program on a second display needs the server restarted there
(same prefix). Whatever runs meanwhile in the prefix goes with the server,
so the users of this run alone.
"""
import contextlib
import os
import pathlib
import select
import subprocess
import time

import korvel_driver as kd

WINE_ENV = str(kd.TOOLS / "wine-env")


class Display:
    """An X display that the programs run on: its name, its Xvfb's pid, its size."""

    def __init__(self, name, xvfb):
        self.name = name
        self.xvfb = xvfb
        geometry = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=name),
                                  capture_output=True, text=True, check=True, timeout=30).stdout
        self.size = tuple(int(n) for n in geometry.split())


def start_xvfb(size, log):
    """A second Xvfb of that size; returns its process and display name."""
    read, write = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size[0]}x{size[1]}x24",
                                "-nolisten", "tcp"], pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=log,
                               stderr=subprocess.STDOUT, start_new_session=True)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read, 16) if ready else b""
        if not chunk:
            process.kill()
            process.wait()
            raise SystemExit(f"Xvfb {size[0]}x{size[1]} did not start; see {log.name}")
        number += chunk
    os.close(read)
    return process, f":{number.decode().strip()}"


class Server:
    """The prefix's persistent wineserver and the display it serves.

    Wine 8 keeps the screen's size in the wineserver as the first display
    told it: a program on another display under the same server gets that
    size, and the saver would cover only part of its screen. So a program on
    another display needs the server restarted there (same prefix)."""

    def __init__(self, build, own):
        self.build = str(build)
        self.own = own
        self.display = own  # as tools/wine-env up leaves it; None: stopped

    def stop(self):
        subprocess.run([WINE_ENV, "exec", self.build, "sh", "-c", "wineserver -k; timeout 120 wineserver -w"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.display = None

    def serve(self, display):
        if self.display is display:
            return
        self.stop()
        if display is self.own:
            subprocess.run([WINE_ENV, "up", self.build], check=True, stdout=subprocess.DEVNULL)
        else:
            subprocess.run([WINE_ENV, "exec", self.build, "env", f"DISPLAY={display.name}", "sh", "-c",
                            "wineserver -p && timeout 120 wine cmd /c exit"], check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.display = display


@contextlib.contextmanager
def second_display(build, size):
    """Inside, a second Xvfb of size (width, height) that the prefix's
    wineserver serves; after, the server back on the build tree's own
    display, as tools/wine-env up leaves it."""
    own = Display(kd.display_of(build), int(pathlib.Path(build, "wine", "xvfb.pid").read_text()))
    server = Server(build, own)
    log_path = pathlib.Path(build, "wine", f"xvfb-{size[0]}x{size[1]}.log")
    with open(log_path, "w") as log:
        xvfb, name = start_xvfb(size, log)
    try:
        display = Display(name, xvfb.pid)
        server.serve(display)
        yield display
    finally:
        server.serve(own)
        xvfb.terminate()
        xvfb.wait()
