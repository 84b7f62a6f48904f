// korvel-sim's options, a handful of flags with each value checked whole,
// and its progress line.
#include "korvel_sim/sim_options.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

const char* const SIM_USAGE =
    "usage: korvel-sim [--script FILE] [--seed N] [--frames N] [--png FILE] [--gif FILE [--every K]]\n"
    "                  [--from F] [--scale N] [--lint] [--bench] [--version]\n"
    "  --script FILE  the scene script to run (default: init.txt, if present)\n"
    "  --seed N       seed of the gate's schedule, 0 to 4294967295 (default: the time)\n"
    "  --frames N     frames to run, grain step and gate clock, unpaced (default: 0)\n"
    "  --png FILE     write the world after the last frame as a PNG picture\n"
    "  --gif FILE     write the run as a looping GIF animation: the world at start and\n"
    "                 after every K frames\n"
    "  --every K      frames from one picture of the animation to the next, 1 to 21845\n"
    "                 (default: 2, 60 ms a picture)\n"
    "  --from F       the animation's first picture is the world after F frames (default: 0)\n"
    "  --scale N      each cell of the pictures a square of N x N pixels, 1 to 8 (default: 1)\n"
    "  --lint         list the script's lines that Korvel does not run as they read\n"
    "  --bench        print the mean cost of a frame and of the grain step per grain\n"
    "  --help, -h     print this text\n"
    "  --version      print the program's version\n"
    "exit codes: 0 done; 1 a file or the standard output could not be read or written;\n"
    "  2 a usage error (no options, an unknown one, a bad value, the script as the picture);\n"
    "  3 --lint had findings\n";

bool ParseDecimal(const char* text, uint64_t max, uint64_t& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    uint64_t result = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (digit > max || result > (max - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

bool GifPictureDue(uint64_t done, uint64_t from, uint32_t every)
{
    return done >= from && (done - from) % every == 0;
}

void MagnifyCells(
    const uint8_t* cells, int32_t width, int32_t height, uint32_t factor, std::vector<uint8_t>& picture)
{
    const size_t rowBytes = static_cast<size_t>(width) * factor;
    picture.resize(rowBytes * static_cast<size_t>(height) * factor);
    uint8_t* out = picture.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = cells + static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t* first = out;
        for (int32_t x = 0; x < width; ++x)
            out = std::fill_n(out, factor, row[x]);
        for (uint32_t copy = 1; copy < factor; ++copy)
            out = std::copy_n(first, rowBytes, out);
    }
}

namespace {

// The spellings of the help: a console program on Windows answers /? too.
bool AsksForHelp(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "/?") == 0;
}

// --scale N, a whole factor from 1 to 8, and --from F.
int ParsePictureOption(const char* arg, const char* value, SimOptions& options, std::string& error)
{
    const bool scale = std::strcmp(arg, "--scale") == 0;
    uint64_t number = 0;
    if (!ParseDecimal(value, scale ? SIM_SCALE_MAX : UINT64_MAX, number) || (scale && number == 0)) {
        error = std::string("korvel-sim: bad number for ") + arg + ": " + value +
            (scale ? " (a whole factor, 1 to 8)" : "");
        return SIM_EXIT_USAGE;
    }
    if (scale) {
        options.scaleGiven = true;
        options.scale = static_cast<uint32_t>(number);
    } else {
        options.fromGiven = true;
        options.from = number;
    }
    return SIM_EXIT_OK;
}

// The options of the pictures' size and start, and of --bench, that need
// others; the help and the version need none.
int CheckPictureOptions(const SimOptions& options, std::string& error)
{
    if (options.help || options.version)
        return SIM_EXIT_OK;
    // Unless it measured nothing and said so as if all were well.
    if (options.bench && options.frames == 0) {
        error = "korvel-sim: --bench needs frames to measure: --frames N, 1 or more";
        return SIM_EXIT_USAGE;
    }
    if (options.scaleGiven && options.png.empty() && options.gif.empty()) {
        error = "korvel-sim: --scale goes with --png or --gif";
        return SIM_EXIT_USAGE;
    }
    // The PNG is the world after the last frame: a start means nothing to it.
    if (options.fromGiven && options.gif.empty()) {
        error = "korvel-sim: --from goes with --gif (--png is the world after the last frame)";
        return SIM_EXIT_USAGE;
    }
    if (options.fromGiven && options.from > options.frames) {
        error = "korvel-sim: --from " + std::to_string(options.from) + " is past the last frame, " +
            std::to_string(options.frames) + ": the animation would have no picture";
        return SIM_EXIT_USAGE;
    }
    return SIM_EXIT_OK;
}

} // namespace

int ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error)
{
    options = SimOptions{};
    // A bare start would run the default script for no frames and end in
    // silence, which tells the user nothing.
    if (argc <= 1) {
        error.assign(SIM_USAGE, std::strlen(SIM_USAGE) - 1);
        return SIM_EXIT_USAGE;
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool takesValue = std::strcmp(arg, "--script") == 0 || std::strcmp(arg, "--seed") == 0 ||
            std::strcmp(arg, "--frames") == 0 || std::strcmp(arg, "--png") == 0 ||
            std::strcmp(arg, "--gif") == 0 || std::strcmp(arg, "--every") == 0 ||
            std::strcmp(arg, "--scale") == 0 || std::strcmp(arg, "--from") == 0;
        if (takesValue && i + 1 >= argc) {
            error = std::string("korvel-sim: ") + arg + " needs a value";
            return SIM_EXIT_USAGE;
        }
        const char* value = takesValue ? argv[i + 1] : nullptr;
        // An empty --script would fall back to init.txt, an empty --png or
        // --gif to no picture: neither is what was asked.
        const bool fileName = std::strcmp(arg, "--script") == 0 || std::strcmp(arg, "--png") == 0 ||
            std::strcmp(arg, "--gif") == 0;
        if (fileName && *value == '\0') {
            error = std::string("korvel-sim: empty file name for ") + arg;
            return SIM_EXIT_USAGE;
        }
        if (std::strcmp(arg, "--script") == 0) {
            options.script = value;
        } else if (std::strcmp(arg, "--png") == 0) {
            options.png = value;
        } else if (std::strcmp(arg, "--gif") == 0) {
            options.gif = value;
        } else if (std::strcmp(arg, "--every") == 0) {
            uint64_t every = 0;
            // No picture at all, or a delay beyond a GIF's 16 bits.
            if (!ParseDecimal(value, GIF_EVERY_MAX, every) || every == 0) {
                error = std::string("korvel-sim: bad number for --every: ") + value;
                return SIM_EXIT_USAGE;
            }
            options.everyGiven = true;
            options.every = static_cast<uint32_t>(every);
        } else if (std::strcmp(arg, "--seed") == 0) {
            uint64_t seed = 0;
            if (!ParseDecimal(value, UINT32_MAX, seed)) {
                error = std::string("korvel-sim: bad number for --seed: ") + value;
                return SIM_EXIT_USAGE;
            }
            options.seedGiven = true;
            options.seed = static_cast<uint32_t>(seed);
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!ParseDecimal(value, UINT64_MAX, options.frames)) {
                error = std::string("korvel-sim: bad number for --frames: ") + value;
                return SIM_EXIT_USAGE;
            }
        } else if (std::strcmp(arg, "--scale") == 0 || std::strcmp(arg, "--from") == 0) {
            if (ParsePictureOption(arg, value, options, error) != SIM_EXIT_OK)
                return SIM_EXIT_USAGE;
        } else if (std::strcmp(arg, "--lint") == 0) {
            options.lint = true;
        } else if (std::strcmp(arg, "--bench") == 0) {
            options.bench = true;
        } else if (AsksForHelp(arg)) {
            options.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else {
            error =
                std::string("korvel-sim: unknown option: ") + arg + " (korvel-sim --help lists the options)";
            return SIM_EXIT_USAGE;
        }
        if (takesValue)
            ++i;
    }
    // A step for no animation would be ignored in silence, which hides a
    // forgotten or misspelt --gif.
    if (options.everyGiven && options.gif.empty()) {
        error = "korvel-sim: --every goes with --gif";
        return SIM_EXIT_USAGE;
    }
    return CheckPictureOptions(options, error);
}

void StartProgress(SimProgress& progress, uint64_t total, uint64_t nowMs, size_t width)
{
    progress = SimProgress{};
    progress.total = total;
    progress.startMs = nowMs;
    progress.dueMs = nowMs + PROGRESS_PERIOD_MS;
    progress.width = width;
}

bool StepProgress(SimProgress& progress, uint64_t done, uint64_t nowMs, std::string& text)
{
    if (nowMs < progress.dueMs)
        return false;
    progress.dueMs = nowMs + PROGRESS_PERIOD_MS;
    const uint64_t elapsed = nowMs - progress.startMs;
    // Judged again each second until a line is shown: a run that slows down
    // may turn long after all. Once shown, the line stays to the end.
    if (progress.shown == 0 && done > 0 &&
        static_cast<double>(elapsed) * static_cast<double>(progress.total) / static_cast<double>(done) <
            static_cast<double>(PROGRESS_SHORT_RUN_MS))
        return false;
    // A line as wide as the console wraps, and the carriage return would then
    // rewrite only its second half.
    const std::string line =
        ProgressLine(done, progress.total, elapsed, progress.width > 0 ? progress.width - 1 : SIZE_MAX);
    text = "\r" + line;
    if (progress.shown > line.size())
        text.append(progress.shown - line.size(), ' ');
    progress.shown = line.size();
    return true;
}

std::string EndProgress(const SimProgress& progress)
{
    if (progress.shown == 0)
        return "";
    return "\r" + std::string(progress.shown, ' ') + "\r";
}

std::string ProgressLine(uint64_t done, uint64_t total, uint64_t elapsedMs, size_t columns)
{
    // Rounded down, so that 100 % means done.
    uint64_t permille = total == 0 ? 1000 : static_cast<uint64_t>(static_cast<double>(done) * 1000 / total);
    if (done < total)
        permille = std::min<uint64_t>(permille, 999);
    char text[80];
    std::snprintf(text, sizeof text, "frame %" PRIu64 " of %" PRIu64, done, total);
    const std::string frames = text;
    std::snprintf(text, sizeof text, "%" PRIu64 ".%" PRIu64 " %%", permille / 10, permille % 10);
    const std::string share = text;
    std::string rate;
    std::string left = "time left unknown";
    if (done > 0 && elapsedMs > 0) {
        const double perSecond = static_cast<double>(done) * 1000 / static_cast<double>(elapsedMs);
        std::snprintf(text, sizeof text, "%.0f frames/s", perSecond);
        rate = text;
        // Rounded up, so that no time is left only at the end; held below
        // what a 64-bit count of seconds takes.
        const auto seconds =
            static_cast<uint64_t>(std::min(std::ceil(static_cast<double>(total - done) / perSecond), 9e15));
        left.clear();
        if (seconds >= 86400) {
            std::snprintf(text, sizeof text, "%" PRIu64 " d ", seconds / 86400);
            left = text;
        }
        const auto hms = static_cast<unsigned>(seconds % 86400);
        std::snprintf(text, sizeof text, "%u:%02u:%02u left", hms / 3600, hms / 60 % 60, hms % 60);
        left += text;
    }
    const std::string counted = frames + " (" + share + ")";
    const std::string forms[] = {
        counted + (rate.empty() ? "" : ", " + rate) + ", " + left,
        counted + ", " + left,
        share + ", " + left,
        share,
    };
    for (const std::string& form : forms)
        if (form.size() <= columns)
            return form;
    return "";
}
