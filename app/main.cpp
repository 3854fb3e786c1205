// glassfall: the game's executable. Chooses the window or the headless runtime.
#include <cstdio>

#include "app/options.hpp"

int main(int argc, char** argv) {
    glassfall::Options options;
    if (auto status = glassfall::parseOptions(argc, argv, options)) return *status;
    if (options.headless || !options.scenario.empty()) return glassfall::runHeadless(options);
    if (options.idle) {
        std::fprintf(stderr,
                     "glassfall: --idle is for headless runs: add --headless --autoplay.\n");
        return 2;
    }
    return glassfall::runWindow(options);
}
