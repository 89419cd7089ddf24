/*
 * Turns a saved game into a text header followed by raw bytes, and keeps one such file per valid
 * name in a folder. Writing encodes the whole file and hands it to the atomic writer; reading
 * loads the bytes, then decodes them strictly, so that anything the encoder would not have framed
 * counts as damaged. Every operation checks the name before it touches the disk. The folder object
 * holds nothing but its path, so each call looks at the disk afresh.
 */
#include "platform/saved_game_folder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

#include "engine/base/bounded_file.h"
#include "platform/atomic_file.h"
#include "platform/game_service.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "TCSAVE 1\n";

// The description is one header line: line breaks and other control characters become spaces.
std::string OneLine(const std::string& text) {
  std::string out = text;
  // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative, hence
  // below 0x20, and would turn into spaces.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

// Succeeds only for a line that ends in a line break, which it skips but leaves out of `line`. The
// view points into `text`, so it must not outlive it. On failure `pos` and `line` keep their
// values.
bool ReadLine(const std::string& text, size_t& pos, std::string_view& line) {
  size_t end = text.find('\n', pos);
  if (end == std::string::npos) return false;
  line = std::string_view(text).substr(pos, end - pos);
  pos = end + 1;
  return true;
}

// The whole text must be the number: "3x", " 3" and a value too large for T all fail.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

// For name "size", the line "size: 58" gives "58". The value may be empty, as it is for a game
// saved without a description.
bool Field(std::string_view line, std::string_view name, std::string_view& value) {
  if (line.size() < name.size() + 2 || line.substr(0, name.size()) != name || line.substr(name.size(), 2) != ": ")
    return false;
  value = line.substr(name.size() + 2);
  return true;
}

bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Neither dots nor path separators pass, so the path FileFor builds from a name is always an entry
// directly in the folder. 64 characters pass, 65 do not.
bool IsValidSavedGameName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '-') return false;
  return std::all_of(name.begin(), name.end(), NameChar);
}

std::string EncodeSavedGameFile(const SavedGameFile& file) {
  std::string out(kMagic);
  out += "revision: " + std::to_string(file.revision) + "\n";
  out += "modified: " + std::to_string(file.modifiedUnixMs) + "\n";
  out += "description: " + OneLine(file.description) + "\n";
  // The second line break makes the blank line that the decoder requires before the data.
  out += "size: " + std::to_string(file.data.size()) + "\n\n";
  out.append(file.data.begin(), file.data.end());
  return out;
}

bool DecodeSavedGameFile(const std::string& text, SavedGameFile& out, std::string* problem) {
  auto fail = [&](const char* why) {
    if (problem) *problem = why;
    return false;
  };
  if (text.compare(0, kMagic.size(), kMagic) != 0) return fail("not a saved game (no TCSAVE 1 header)");
  size_t pos = kMagic.size();
  std::string_view line, value;
  // Filled on the side and moved to `out` at the end, so a failed decode leaves the caller's value
  // as it was.
  SavedGameFile f;
  if (!ReadLine(text, pos, line) || !Field(line, "revision", value) || !ParseNumber(value, f.revision))
    return fail("bad revision line");
  if (!ReadLine(text, pos, line) || !Field(line, "modified", value) || !ParseNumber(value, f.modifiedUnixMs))
    return fail("bad modified line");
  if (!ReadLine(text, pos, line) || !Field(line, "description", value)) return fail("bad description line");
  f.description = std::string(value);
  size_t size = 0;
  if (!ReadLine(text, pos, line) || !Field(line, "size", value) || !ParseNumber(value, size))
    return fail("bad size line");
  if (!ReadLine(text, pos, line) || !line.empty()) return fail("no blank line after the header");
  // The data is binary and has no end mark, so its length is the only check on it: a cut-off file
  // and one with extra bytes both fail. `pos` never passes the end of the text, so the subtraction
  // cannot wrap.
  if (text.size() - pos != size) return fail("the data is not the size the header gives");
  f.data.assign(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end());
  out = std::move(f);
  return true;
}

fs::path SavedGameFolder::FileFor(const std::string& name) const {
  if (!IsValidSavedGameName(name)) return {};
  return folder_ / (name + kExtension);
}

SavedGameFolder::ReadResult SavedGameFolder::Read(const std::string& name, SavedGameFile& out,
                                                  std::string* problem) const {
  fs::path file = FileFor(name);
  if (file.empty()) {
    if (problem) *problem = "invalid saved game name";
    return ReadResult::Failed;
  }
  // The folder may be carried by a sync tool from anywhere: a link or a special file planted at
  // the name is refused, and so is a file too large to be a saved game.
  eng::BoundedRead read = eng::ReadRegularFile(file, eng::kCloudSaveLimit, eng::FileLinks::Refuse);
  if (read.missing) return ReadResult::Missing;
  if (!read.bytes) {
    if (problem) *problem = read.problem;
    return ReadResult::Failed;
  }
  std::string why;
  // Damaged means the bytes were read but do not decode; a file that could not be read at all is
  // Failed, since its content may still be good.
  if (!DecodeSavedGameFile(*read.bytes, out, &why)) {
    if (problem) *problem = file.string() + ": " + why;
    return ReadResult::Damaged;
  }
  return ReadResult::Ok;
}

bool SavedGameFolder::Write(const std::string& name, const SavedGameFile& file, std::string* problem) const {
  fs::path path = FileFor(name);
  if (path.empty()) {
    if (problem) *problem = "invalid saved game name";
    return false;
  }
  return WriteFileAtomically(path, EncodeSavedGameFile(file), problem);
}

bool SavedGameFolder::Remove(const std::string& name, std::string* problem) const {
  fs::path path = FileFor(name);
  if (path.empty()) {
    if (problem) *problem = "invalid saved game name";
    return false;
  }
  std::error_code ec;
  // This overload reports no error for a file that does not exist, which is why a missing one
  // counts as removed.
  fs::remove(path, ec);
  if (ec) {
    if (problem) *problem = "cannot delete " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

fs::path SavedGameFolder::MoveAside(const std::string& name) const {
  fs::path path = FileFor(name);
  if (path.empty()) return {};
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count();
  fs::path aside = path;
  // Added after the extension, so the name no longer matches the saved game and ConflictCopies can
  // skip it. The milliseconds keep files set aside at different times apart.
  aside += ".damaged-" + std::to_string(ms);
  std::error_code ec;
  fs::rename(path, aside, ec);
  return ec ? fs::path() : aside;
}

std::vector<fs::path> SavedGameFolder::ConflictCopies(const std::string& name) const {
  std::vector<fs::path> out;
  if (!IsValidSavedGameName(name)) return out;
  const std::string original = name + kExtension;
  std::error_code ec;
  // The error code forms do not throw: a folder that cannot be opened gives an empty list, and an
  // error midway ends the search with what was found so far.
  for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string file = it->path().filename().string();
    // The length check also guarantees that file[name.size()] below is a real character.
    if (file == original || file.size() <= name.size() || file[0] == '.') continue;
    if (file.compare(0, name.size(), name) != 0) continue;
    if (file.find(kExtension) == std::string::npos) continue;
    if (file.find(".damaged-") != std::string::npos) continue;
    // "qbxsave-other" may be a saved game of its own; a name followed by anything else, or a
    // copy that says it is a conflict, is a copy of this one.
    char next = file[name.size()];
    // For "qbxsave", "qbxsave (1).tcsave" goes on with a space and is taken;
    // "qbxsave-other.tcsave" goes on with a name character and is skipped, while
    // "qbxsave-Conflict.tcsave" is taken for its word.
    if (NameChar(next) && Lower(file).find("conflict") == std::string::npos) continue;
    out.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace platform
