// libFuzzer target for the configuration reader and writer.
#include "config_round_trip.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>

// `Check` returns empty when the input passes. Otherwise its message goes to stderr and `abort`
// makes libFuzzer keep the input as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = config_check::Check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
