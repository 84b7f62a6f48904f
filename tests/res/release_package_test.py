#!/usr/bin/env python3
"""release_package_test.py BUILD VERSION VERSION_TESTS: the release zips as a Windows
user gets them, made by the real tools/package.

  1. tools/package --out SCRATCH builds both Release presets and writes
     korvel-VERSION-win32.zip and korvel-VERSION-win64.zip.
  2. Each holds exactly korvel.exe, korvel-sim.exe and korvel.scr (Windows
     programs of its architecture), README.txt and init-example.txt; the texts have CR
     LF line ends throughout, the README is UTF-8 that Notepad recognises
     and tells about each part, and init-example.txt is the example scene.
  3. Unpacked, under Wine in the build tree's prefix and display:
     korvel-sim --help prints its usage and exits 0, and its lint finds
     nothing in init-example.txt; korvel.exe shows its
     336 x 402 window and exits 0 when it is closed; korvel.scr /s covers
     the screen and exits 0 on a mouse move; and the version resources of all
     three, read by the VERSION_TESTS program, carry VERSION.

The build tree's Wine environment must be up; the test runs alone on its
display, since a window of the same title must not be there meanwhile.
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
import korvel_driver as kd

FILES = {"korvel.exe", "korvel-sim.exe", "korvel.scr", "README.txt", "init-example.txt"}
MACHINES = {"win32": 0x014C, "win64": 0x8664}
# What the README must tell a Windows user about, each by a word it cannot
# do without.
README_TOPICS = ["korvel.exe", "Alt+Space", "落書きOn", "ペンの太さ", "消しゴムの大きさ", "korvel.ini", "init.txt",
                 "PENWIDTH", "LINE", "FILLBOX", "FILLELLIPSE", "--script", "--seed", "--frames", "--png",
                 "--gif", "--every", "--from", "--scale", "--lint", "--bench", "--help", "--version", "korvel.scr",
                 "Install", "System32", "[Screensaver]", "Choose...",
                 "元に戻す", "Ctrl+Z", "一時停止", "砂時計を最初から", "最前面に表示", "表示の大きさ", "[View]"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def windows_path(path):
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def check_contents(arch, archive, version):
    names = set(archive.namelist())
    check(names == FILES, f"{arch}: the zip holds {sorted(names)}, not {sorted(FILES)}")
    for exe in ("korvel.exe", "korvel-sim.exe", "korvel.scr"):
        if exe in names:
            machine = kd.pe_machine(archive.read(exe))
            check(machine == MACHINES[arch], f"{arch}: {exe} is not a Windows program for {arch} ({machine})")
    for text in ("README.txt", "init-example.txt"):
        if text in names:
            data = archive.read(text)
            check(data.count(b"\n") > 0 and data.count(b"\n") == data.count(b"\r\n"),
                  f"{arch}: {text} does not end every line with CR LF")
    if "README.txt" in names:
        data = archive.read("README.txt")
        check(data.startswith(b"\xef\xbb\xbf"), f"{arch}: README.txt has no UTF-8 byte-order mark for Notepad")
        readme = data.decode("utf-8-sig")
        missing = [topic for topic in README_TOPICS if topic not in readme]
        check(not missing, f"{arch}: README.txt does not tell of {missing}")
        check(readme.startswith(f"Korvel {version}\r\n"), f"{arch}: README.txt does not start with the version")
    if "init-example.txt" in names:
        example = (ROOT / "docs" / "init-example.txt").read_bytes().replace(b"\r\n", b"\n")
        example = example.replace(b"\n", b"\r\n")
        check(archive.read("init-example.txt") == example, f"{arch}: init-example.txt is not the example script")


def check_programs(arch, build, folder, version_tests):
    wine = [str(ROOT / "tools" / "wine-env"), "exec", build, "timeout", "-k", "5", "60", "wine"]
    done = subprocess.run(wine + [str(folder / "korvel-sim.exe"), "--help"], capture_output=True, timeout=90,
                          cwd=folder)
    out = done.stdout.decode("latin-1")
    check(done.returncode == 0 and out.startswith("usage: korvel-sim"),
          f"{arch}: korvel-sim --help exited {done.returncode} and printed {out[:80]!r}")
    # The example that a user copies as init.txt holds nothing to correct.
    done = subprocess.run(wine + [str(folder / "korvel-sim.exe"), "--script", "init-example.txt", "--lint"],
                          capture_output=True, timeout=90, cwd=folder)
    check((done.returncode, done.stdout, done.stderr) == (0, b"", b""),
          f"{arch}: korvel-sim --lint of init-example.txt exited {done.returncode}: {done.stdout[:300]!r}")

    program = kd.Korvel(build, folder / "korvel.exe", cwd=folder, timeout=60)
    try:
        program.find_window()
        size = program.geometry()[2:]
        check(size == (kd.CLIENT_WIDTH, kd.CLIENT_HEIGHT), f"{arch}: korvel.exe's client area is {size}")
        program.close_expecting_success(failures)
    except (RuntimeError, TimeoutError) as e:
        failures.append(f"{arch}: korvel.exe: {e}")
    finally:
        program.kill()

    saver = kd.Korvel(build, folder / "korvel.scr", args=["/s"], cwd=folder, timeout=60)
    try:
        saver.find_window()
        screen = tuple(int(n) for n in saver.x("xdotool", "getdisplaygeometry").split())
        check(saver.geometry() == (0, 0, *screen), f"{arch}: korvel.scr /s covers {saver.geometry()}")
        # A move, not a key or a button: the saver ends on a press, and Wine
        # would keep its key or button down for the later tests.
        saver.x("xdotool", "mousemove_relative", "--", "20", "0")
        code = saver.wait()
        check(code == 0, f"{arch}: korvel.scr /s exited {code} on a mouse move")
    except (RuntimeError, TimeoutError) as e:
        failures.append(f"{arch}: korvel.scr: {e}")
    finally:
        saver.kill()

    done = subprocess.run([str(ROOT / "tools" / "wine-run"), build, version_tests], capture_output=True,
                          timeout=90, env=dict(os.environ, KORVEL_EXPECT="gtest",
                                               KORVEL_PROGRAMS_DIR=windows_path(folder)))
    check(done.returncode == 0, f"{arch}: the version resources of the zip's programs:\n"
          + done.stdout.decode("latin-1")[-2000:])


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: release_package_test.py BUILD VERSION VERSION_TESTS")
    build, version, version_tests = sys.argv[1:]
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        dist = scratch / "dist"
        done = subprocess.run([str(ROOT / "tools" / "package"), "--out", str(dist)], capture_output=True,
                              timeout=900)
        if not check(done.returncode == 0, "tools/package failed:\n" + done.stderr.decode()[-3000:]):
            sys.exit(kd.report(failures))
        for arch in ("win32", "win64"):
            zip_path = dist / f"korvel-{version}-{arch}.zip"
            if not check(zip_path.is_file(), f"tools/package wrote no {zip_path.name}"):
                continue
            folder = scratch / arch
            with zipfile.ZipFile(zip_path) as archive:
                check_contents(arch, archive, version)
                archive.extractall(folder)
            check_programs(arch, build, folder, version_tests)
    sys.exit(kd.report(failures))


if __name__ == "__main__":
    main()
