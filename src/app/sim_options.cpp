// korvel-sim's options: a handful of flags, each number checked whole.
#include "app/sim_options.h"

#include <cstring>

// Turns the argument list into a SimOptions in one pass from left to right, with ParseDecimal
// vetting the numbers. The first bad argument ends the pass with a message in error, and options
// then keeps what was read before it. A repeated flag is no error: the later value wins.
const char* const SIM_USAGE =
    "usage: korvel-sim [--script FILE] [--seed N] [--frames N] [--png FILE] [--lint] [--bench]\n"
    "  --script FILE  the scene script to run (default: init.txt, if present)\n"
    "  --seed N       seed of the gate's schedule, 0 to 4294967295 (default: the time)\n"
    "  --frames N     frames to run, grain step and gate clock, unpaced (default: 0)\n"
    "  --png FILE     write the world after the last frame as a PNG picture\n"
    "  --lint         list the script's lines that do nothing, and why\n"
    "  --bench        print the mean cost of a frame and of the grain step per grain\n"
    "  --help         print this text\n";

// Leading zeros pass, so "007" gives 7; a sign or a space fails. value is written only on success.
bool ParseDecimal(const char* text, uint64_t max, uint64_t& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    uint64_t result = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Tests before multiplying, so result never overflows or passes max. With max 4294967295
        // and result 429496729, digit 5 gives a limit of 429496729 and passes; digit 6 gives
        // 429496728 and fails. Needs max of at least 9, or max - digit could wrap.
        if (result > (max - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

int ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error)
{
    options = SimOptions{};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool takesValue = std::strcmp(arg, "--script") == 0 || std::strcmp(arg, "--seed") == 0 ||
            std::strcmp(arg, "--frames") == 0 || std::strcmp(arg, "--png") == 0;
        if (takesValue && i + 1 >= argc) {
            error = std::string("korvel-sim: ") + arg + " needs a value";
            return SIM_EXIT_USAGE;
        }
        // The next argument is taken whatever it looks like: "--script --lint" names a script
        // "--lint".
        const char* value = takesValue ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--script") == 0) {
            options.script = value;
        } else if (std::strcmp(arg, "--png") == 0) {
            options.png = value;
        } else if (std::strcmp(arg, "--seed") == 0) {
            uint64_t seed = 0;
            if (!ParseDecimal(value, UINT32_MAX, seed)) {
                error = std::string("korvel-sim: bad number for --seed: ") + value;
                return SIM_EXIT_USAGE;
            }
            // Tells an explicit --seed 0 from no seed at all.
            options.seedGiven = true;
            options.seed = static_cast<uint32_t>(seed);
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!ParseDecimal(value, UINT64_MAX, options.frames)) {
                error = std::string("korvel-sim: bad number for --frames: ") + value;
                return SIM_EXIT_USAGE;
            }
        } else if (std::strcmp(arg, "--lint") == 0) {
            options.lint = true;
        } else if (std::strcmp(arg, "--bench") == 0) {
            options.bench = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            // Parsing goes on, so a bad option after --help is still an error.
            options.help = true;
        } else {
            error = std::string("korvel-sim: unknown option: ") + arg;
            return SIM_EXIT_USAGE;
        }
        // Steps over the value, which would otherwise be read as an option.
        if (takesValue)
            ++i;
    }
    return SIM_EXIT_OK;
}
