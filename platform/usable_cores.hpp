#pragma once
// The cores this process may run on: a `taskset` or a container's CPU set narrows them below
// what the machine has. At least 1.

namespace platform {

unsigned usableCores();

}  // namespace platform
