#pragma once
// A film in the content tree, named like "videos/boss1" (the extension is optional: .webm,
// .mp4, .ogv and .mkv are tried in that order). Scene field form: {"video": "videos/boss1"}.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/scene/field_codec.h"

namespace eng {

class Resources;

struct VideoClipRef {
  std::string name;
  bool empty() const { return name.empty(); }
  // The file, or nothing when it is missing or the name is not a safe content name.
  std::optional<std::filesystem::path> Resolve(Resources& resources) const;
  bool operator==(const VideoClipRef&) const = default;
};

template <> struct FieldCodec<VideoClipRef> {
  static void Read(const nlohmann::json& j, VideoClipRef& out, FieldReader& r);
};

}  // namespace eng
