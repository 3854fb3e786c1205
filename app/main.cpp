// glassfall: the game's executable. Chooses the window or the headless runtime.
#include "app/options.hpp"

int main(int argc, char** argv) {
    glassfall::Options options;
    if (auto status = glassfall::parseOptions(argc, argv, options)) return *status;
    if (options.headless || !options.scenario.empty()) return glassfall::runHeadless(options);
    return glassfall::runWindow(options);
}
