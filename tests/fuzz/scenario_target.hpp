#pragma once
// The scenario fuzz target (scenario_target.cpp).
#include <cstddef>
#include <cstdint>

int runFuzzScenario(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
