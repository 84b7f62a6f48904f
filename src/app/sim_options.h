// The command line of korvel-sim, the console companion that runs Korvel's
// world without a window. Platform-free so that it is tested natively.
#pragma once

#include <cstdint>
#include <string>

struct SimOptions {
    std::string script; // empty: "init.txt" in the current directory, as Korvel reads it
    bool seedGiven = false;
    uint32_t seed = 0;
    uint64_t frames = 0;
    std::string png; // empty: no picture
    bool lint = false;
    bool bench = false;
    bool help = false;
};

inline constexpr int SIM_EXIT_OK = 0;
inline constexpr int SIM_EXIT_IO = 1; // a script or output file could not be opened
inline constexpr int SIM_EXIT_USAGE = 2; // an unknown option or a bad number

extern const char* const SIM_USAGE;

// Fills options from argv[1..argc-1]. Returns SIM_EXIT_OK, or SIM_EXIT_USAGE
// with a one-line message in error.
int ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error);

// A whole decimal number of at most max, digits only. Returns false otherwise.
bool ParseDecimal(const char* text, uint64_t max, uint64_t& value);
