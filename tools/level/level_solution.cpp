/*
 * Reads and writes one solution file: a JSON object holding the scene, the seed and the outcome.
 * Loading by scene name checks the name first, then builds the path under the content's solutions
 * folder and hands it to the file reader. Reading and writing both report a failure through the
 * optional error string. The writer lays the text out by hand to give each shot its own line, then
 * renames a temporary file over the target.
 */
#include "tools/level/level_solution.h"

#include <fstream>
#include <sstream>

namespace tools::level {

namespace fs = std::filesystem;

// Only letters, digits, '-', '_' and '.' pass, so no path separator gets in: "1-3" is accepted,
// "a/b" and ".." are not.
bool IsPlainSceneName(const std::string& scene) {
  if (scene.empty() || scene.size() > 64 || scene[0] == '.') return false;
  for (char c : scene)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

std::optional<Solution> ReadSolutionFile(const fs::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Solution> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(file);
  if (!in) return fail("cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
  if (!doc.is_object()) return fail("expected an object");
  Solution s;
  s.scene = doc.value("scene", file.stem().string());
  // A missing seed keeps the struct's default of 1; a negative or fractional one is refused.
  if (doc.contains("seed")) {
    if (!doc["seed"].is_number_unsigned()) return fail("\"seed\" must be a whole number");
    s.seed = doc["seed"].get<uint64_t>();
  }
  std::string why;
  auto outcome = Outcome::FromJson(doc, &why);
  if (!outcome) return fail(why);
  s.outcome = *outcome;
  return s;
}

std::optional<Solution> LoadSolution(const fs::path& content, const std::string& scene, std::string* error) {
  if (!IsPlainSceneName(scene)) {
    if (error) *error = "\"" + scene + "\" is not a scene name";
    return std::nullopt;
  }
  return ReadSolutionFile(content / "solutions" / (scene + ".json"), error);
}

bool WriteSolutionFile(const fs::path& file, const Solution& s, std::string* error) {
  std::error_code ec;
  // The error code is not looked at here: a folder that could not be made shows up when the
  // temporary file fails to open.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  // One shot a line: a designer reads and diffs these files.
  nlohmann::json shots = ShotsToJson(s.outcome.shots);
  std::string text = "{\n  \"scene\": " + nlohmann::json(s.scene).dump() + ",\n  \"seed\": " + std::to_string(s.seed) +
                     (s.outcome.tapLevel ? ",\n  \"kind\": \"tap\"" : "") + ",\n  \"won\": " +
                     (s.outcome.won ? "true" : "false") + ",\n  \"bombs\": " + std::to_string(s.outcome.bombs) +
                     (s.outcome.tapLevel ? ",\n  \"collected\": " + std::to_string(s.outcome.collected) : "") +
                     ",\n  \"seconds\": " + std::to_string(s.outcome.seconds) + ",\n  \"shots\": [";
  for (size_t i = 0; i < shots.size(); ++i) text += std::string(i ? "," : "") + "\n    " + shots[i].dump();
  // With no shots the bracket closes on its own line's end, giving "shots": [].
  text += shots.empty() ? "]\n}\n" : "\n  ]\n}\n";
  fs::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp);
    if (!out) {
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
    out << text;
    if (!out) {
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
  }
  // The inner block has closed the stream by now, and the old solution stays in place until this
  // rename.
  fs::rename(temp, file, ec);
  if (ec) {
    if (error) *error = "cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace tools::level
