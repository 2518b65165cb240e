#pragma once
// One hostile module document through the module layer, as the module player loads it
// (platform/movie/module_show.hpp, with the player's placement): the ready event, a few frames,
// a tap on the first script button and a few frames more. app.home() unloads the module from
// inside the script's call, as the app does. Shared by the fuzz target and the regression tests.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace g6fuzz {

// The module is named "fuzz" in log lines; returns every line the run logged.
std::vector<std::string> playModule(std::span<const std::uint8_t> document);

}  // namespace g6fuzz
