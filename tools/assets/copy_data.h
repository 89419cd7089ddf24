#pragma once
// The part of the content build that needs no conversion: scenes, templates, tables, settings.
#include <filesystem>

namespace tools {

// Copies every data file of `source` that the game reads as it is into `out`, skipping files
// whose copy is already up to date. Returns how many files were copied.
int CopyDataFiles(const std::filesystem::path& source, const std::filesystem::path& out);

// True when `output` exists and is at least as new as `input`.
bool UpToDate(const std::filesystem::path& input, const std::filesystem::path& output);

}  // namespace tools
