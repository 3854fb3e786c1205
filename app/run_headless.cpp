#include <cstdio>

#include "app/options.hpp"

namespace glassfall {

int runHeadless(const Options&) {
    std::printf("glassfall: headless runtime\n");
    return 0;
}

}  // namespace glassfall
