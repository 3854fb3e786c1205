#pragma once
// How much memory the process holds in RAM, for the autoplay summary and the memory probes.

namespace gf {

// The resident set in megabytes (MiB), or -1 where the system does not say.
double residentMegabytes();

}  // namespace gf
