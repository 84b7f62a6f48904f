// Times the program's frames: the window and the Surface as start-up makes
// them, AppMain's start-up sequence and its frame loop, with the moment of
// every Present recorded. Prints the figures and ends.
//   korvel_frame_timing [SECONDS [PERIODS_FILE]]   (default 20 s; the file
//   gets every period in milliseconds, one a line)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>
#include <windows.h>

#include <mmsystem.h>

#include "app/app.h"
#include "host/frame.h"
#include "host/startup_win.h"
#include "surface/surface_win.h"

namespace {

double Now(LARGE_INTEGER frequency)
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Milliseconds since 1970 of a FILETIME.
double UnixMilliseconds(FILETIME time)
{
    const ULARGE_INTEGER t = {{time.dwLowDateTime, time.dwHighDateTime}};
    return static_cast<double>(t.QuadPart - 116444736000000000ull) / 10000.0;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);

    AppInstance = GetModuleHandleA(nullptr);
    RegisterWindowClass();
    CreateMainWindow();
    if (CreateSurface() != 0)
        return 1;
    timeBeginPeriod(1);

    ShowWindow(MainWindow, SW_SHOW);
    UpdateWindow(MainWindow);
    BuildWorld(static_cast<uint32_t>(std::time(nullptr)));
    Present();
    FILETIME firstPresent, created, exited, kernel, user;
    GetSystemTimePreciseAsFileTime(&firstPresent);
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);

    std::vector<double> presents;
    std::vector<double> work;
    const double start = Now(frequency);
    while (Now(frequency) - start < seconds * 1000.0) {
        const double before = Now(frequency);
        AdvanceFrame();
        PumpMessages();
        Present();
        GdiFlush();
        presents.push_back(Now(frequency));
        work.push_back(presents.back() - before);
        WaitSince(-30);
    }

    // The first wait of a run does not wait (the previous one "ended" when the
    // counter started), so the first period is reported on its own.
    std::vector<double> periods;
    for (size_t i = 2; i < presents.size(); ++i)
        periods.push_back(presents[i] - presents[i - 1]);
    if (argc > 2) {
        if (std::FILE* out = std::fopen(argv[2], "w")) {
            for (double p : periods)
                std::fprintf(out, "%.3f\n", p);
            std::fclose(out);
        }
    }
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0, workSum = 0;
    for (double p : periods)
        sum += p;
    for (double w : work)
        workSum += w;
    const size_t n = sorted.size();
    std::printf("first_present_unix_ms %.3f\n", UnixMilliseconds(firstPresent));
    std::printf("process_created_to_first_present_ms %.3f\n",
        UnixMilliseconds(firstPresent) - UnixMilliseconds(created));
    std::printf("frames %zu\n", presents.size());
    std::printf("first_period_ms %.3f\n", presents[1] - presents[0]);
    std::printf("period_mean_ms %.3f\n", sum / static_cast<double>(n));
    std::printf("period_p50_ms %.3f\n", sorted[n / 2]);
    std::printf("period_p99_ms %.3f\n", sorted[std::min(n - 1, n * 99 / 100)]);
    std::printf("period_min_ms %.3f\n", sorted.front());
    std::printf("period_max_ms %.3f\n", sorted.back());
    std::printf("work_mean_ms %.3f\n", workSum / static_cast<double>(work.size()));
    std::fflush(stdout);
    return 0;
}
