/*
 * Takes the smaller of hardware threads and affinity mask; each counts as at least one, and an
 * unreadable mask is ignored.
 */
#include "platform/usable_cores.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace platform {

unsigned usableCores() {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    cores = std::min(cores, static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed))));
  return cores;
}

}  // namespace platform
