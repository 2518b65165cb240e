#pragma once
// A lesson's archive as the content server serves it: its entries in order, an entry whose name
// ends in "/" a folder.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace grade6::tools {

using ArchiveEntries = std::vector<std::pair<std::string, std::string>>;

// Writes the archive `file`, making its folder if missing.
platform::Status writeArchive(const std::filesystem::path& file, const ArchiveEntries& entries);

}  // namespace grade6::tools
