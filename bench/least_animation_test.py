"""The least animation starts as bench/measure_korvel.py expects it and ends.

    least_animation_test.py BUILD EXE

Starts it, finds its window by the title that measure_korvel.py looks for,
checks that a capture shows the scene as the start-up figure waits for it,
closes the window with Alt+F4 and expects exit code 0.
"""

import sys
import time

import korvel_driver as kd


def main():
    build, exe = sys.argv[1:3]
    failures = []
    run = kd.Korvel(build, exe, timeout=60)
    try:
        run.find_window("^Korvel least animation$")
        time.sleep(1)
        image = run.capture()
        if (image.width, image.height) != (kd.CLIENT_WIDTH, kd.CLIENT_HEIGHT):
            failures.append(f"client area {image.width} x {image.height}")
        else:
            seen = [image.pixel(0, 0), image.pixel(335, 401), image.pixel(150, 30), image.pixel(150, 200)]
            if seen != [kd.WALL, kd.WALL, kd.GRAIN, kd.EMPTY]:
                failures.append(f"border corners, a reservoir grain and the open space show {seen}")
        run.close_expecting_success(failures)
    finally:
        run.kill()
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
