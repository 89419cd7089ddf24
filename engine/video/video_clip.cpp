/*
 * Finds the file for a film name by building a list of candidates and taking the first that
 * exists.
 */
#include "engine/video/video_clip.h"

#include <array>
#include <string_view>

#include "engine/resources/resources.h"

namespace eng {

namespace {
constexpr std::array<std::string_view, 4> kExtensions = {".webm", ".mp4", ".ogv", ".mkv"};
}

std::optional<std::filesystem::path> VideoClipRef::Resolve(Resources& resources) const {
  if (!Resources::IsSafeName(name)) return std::nullopt;
  const bool hasExtension = !std::filesystem::path(name).extension().empty();
  std::vector<std::string> candidates;
  // What follows a dot may belong to the name, so the known endings are still added: "a.b" tries
  // "a.b", then "a.b.webm" and so on. A name without an extension is tried bare only after the
  // others.
  if (hasExtension) candidates.push_back(name);
  for (auto ext : kExtensions) candidates.push_back(name + std::string(ext));
  if (!hasExtension) candidates.push_back(name);
  for (const auto& c : candidates)
    if (resources.Exists(c)) return resources.Resolve(c);
  return std::nullopt;
}

void FieldCodec<VideoClipRef>::Read(const nlohmann::json& j, VideoClipRef& out, FieldReader& r) {
  // A null clears the name and returns before the name check, so a field can be left without a
  // film.
  if (j.is_null()) {
    out.name.clear();
    return;
  }
  if (j.is_object() && j.size() == 1 && j.contains("video") && j["video"].is_string()) out.name = j["video"].get<std::string>();
  else if (j.is_string()) out.name = j.get<std::string>();
  else r.Fail("expected a film {\"video\": \"videos/name\"}, got " + detail::Describe(j));
  if (!Resources::IsSafeName(out.name))
    r.Fail("\"" + out.name + "\" is not a file name inside the content folder");
}

}  // namespace eng
