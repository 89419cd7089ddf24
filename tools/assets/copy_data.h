#pragma once
// The part of the content build that needs no conversion: scenes, templates, tables, settings.
#include <filesystem>

namespace tools {

// Copies every data file of `source` that the game reads as it is into `out`, skipping files
// whose copy already holds the same bytes. Returns how many files were copied.
int CopyDataFiles(const std::filesystem::path& source, const std::filesystem::path& out);

// True when `output` exists and holds exactly the bytes of `input`.
bool SameContents(const std::filesystem::path& input, const std::filesystem::path& output);

}  // namespace tools
