#include <cstdio>

#include "app/options.hpp"

namespace glassfall {

int runWindow(const Options& options) {
    std::printf("glassfall: no window yet; running the headless runtime instead.\n");
    return runHeadless(options);
}

}  // namespace glassfall
