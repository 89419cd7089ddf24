#pragma once
// Fonts by name. content/fonts.json says which installed files a name uses:
//   {"fonts": {"display": {"file": "LeckerliOne-Regular.ttf", "fallbacks": ["DejaVuSans.ttf"]},
//              "body": {"file": "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"}}}
// Files are absolute paths, names inside the content folder, or file names found under
// /usr/share/fonts; a fallback may also name another font of the table. Glyphs a face lacks are
// drawn with the first fallback that has them, and DejaVu Sans is always the last resort, so
// Cyrillic shows even in a Latin-only display face. Without fonts.json every name is DejaVu Sans.
// Scene fields name fonts as {"font": "name"}.
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/field_codec.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

struct FontRef {
  std::string name;  // empty: the default font ("body" when the table has it)
  bool empty() const { return name.empty(); }
  bool operator==(const FontRef&) const = default;
};

template <> struct FieldCodec<FontRef> {
  static void Read(const nlohmann::json& j, FontRef& out, FieldReader& r);
};

inline constexpr const char* kFallbackFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontLibrary {
 public:
  static FontLibrary& Get();
  // Closes every face and forgets the table (tests).
  static void Reset();
  ~FontLibrary();

  // Whether a name may be used: listed in fonts.json, or any name when there is no fonts.json.
  bool Knows(const std::string& name);
  std::vector<std::string> Names();
  // The face files for a font, primary first, DejaVu Sans last; files that cannot be found are
  // left out (logged once).
  const std::vector<std::filesystem::path>& Faces(const std::string& name);
  // A face at a pixel size, opened once; null (logged once) when the file cannot be read.
  TTF_Font* Open(const std::filesystem::path& file, int pixelSize);

 private:
  struct Entry {
    std::string file;
    std::vector<std::string> fallbacks;
  };
  void Sync();
  std::optional<std::filesystem::path> Locate(const std::string& file);

  std::string root_ = "\x01";  // content folder the table came from (never a real path at first)
  bool haveTable_ = false;
  std::map<std::string, Entry> table_;
  std::unordered_map<std::string, std::vector<std::filesystem::path>> faces_;
  std::map<std::pair<std::string, int>, TTF_Font*> open_;
  std::unordered_map<std::string, bool> warned_;
  std::unordered_map<std::string, std::filesystem::path> systemIndex_;
  bool indexed_ = false;
};

}  // namespace eng
