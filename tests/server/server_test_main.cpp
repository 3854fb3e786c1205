// gf_server_tests --server PATH --game PATH [gtest flags]
#include <gtest/gtest.h>

#include <cstring>

#include "tests/server/server_fixture.hpp"

int main(int argc, char** argv) {
    // Goes first because it takes gtest's own flags out of argv.
    testing::InitGoogleTest(&argc, argv);
    gfs::test::Executables e;
    // Ends one short, so argv[i + 1] is still an argument; a flag given last has no value and
    // leaves its path empty.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--server") == 0) e.server = argv[i + 1];
        if (std::strcmp(argv[i], "--game") == 0) e.game = argv[i + 1];
    }
    if (e.server.empty() || e.game.empty()) {
        std::fprintf(stderr, "gf_server_tests: give --server PATH and --game PATH\n");
        return 2;
    }
    gfs::test::setExecutables(e);
    return RUN_ALL_TESTS();
}
