// The clip step of the content build: keyframe sources sampled into the game's clip texts,
// checked against the art and against the frame counts the game's code waits for.
#include <algorithm>
#include <map>

#include "tools/anim/anim_rules.h"
#include "tools/anim/anim_source.h"
#include "tools/assets/build_steps.h"
#include "tools/assets/file_util.h"

namespace tools {

namespace fs = std::filesystem;

namespace {
constexpr const char* kClipRecipe = "clip-1";
}

// Needs the picture list and sprite names that PrepareArt fills. There is no freshness test: every
// source is sampled and checked on each build, so a change in the art alone can turn up an error
// here.
void BuildClips(BuildContext& ctx, const ArtState& art) {
  fs::path dir = ctx.source / "anim";
  std::error_code ec;
  std::map<std::string, bool> clipsWithArt;  // clip -> static
  for (const auto& f : art.scan.files)
    if (!f.clip.empty()) clipsWithArt[f.clip] = f.isStatic;
  std::vector<fs::path> files;
  if (fs::is_directory(dir, ec))
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the messages in the same order from run to run.
  std::sort(files.begin(), files.end());
  std::map<std::string, bool> animated;
  for (const auto& file : files) {
    std::string rel = RelativeName(file, ctx.source);
    std::string clip = file.stem().string();
    // Marked before any check, so a broken source doesn't also bring the "no clip is made" warning
    // at the end.
    animated[clip] = true;
    std::vector<std::string> errors;
    std::string why;
    auto text = ReadFileBytes(file);
    if (!IsValidClipName(clip, &why)) {
      ctx.log.Error(rel + ": " + why);
      continue;
    }
    if (!text) {
      ctx.log.Error(rel + ": cannot read the file");
      continue;
    }
    auto source = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (source.is_discarded()) {
      ctx.log.Error(rel + ": not valid JSON");
      continue;
    }
    AnimExport exported;
    bool ok = ExportAnimSource(source, rel, exported, errors);
    // A wrong name adds an error but leaves ok set, so the frame and art checks still run and
    // their problems are reported in the same build.
    if (ok && exported.clip != clip)
      errors.push_back(rel + ": \"clip\" says \"" + exported.clip + "\" but the file is named for \"" + clip + "\"");
    if (ok) CheckFrameRules(clip, exported.text, rel, errors);
    if (ok) {
      auto it = clipsWithArt.find(clip);
      if (it == clipsWithArt.end()) {
        errors.push_back(rel + ": no art for this clip (art/" + clip + "/" + clip + ".svg)");
      } else if (it->second) {
        errors.push_back(rel + ": art/" + clip + "/" + clip + ".svg is a static picture, so it has no clip");
      } else {
        // Part 3 of clip "hero" is satisfied by a sprite named either hero_3 or hero_3_bloodPart.
        for (int id : exported.partIds) {
          std::string sprite = clip + "_" + std::to_string(id);
          if (!art.spriteNames.count(sprite) && !art.spriteNames.count(sprite + "_bloodPart"))
            errors.push_back(rel + ": part " + std::to_string(id) + " has no sprite: art/" + clip + "/" + clip +
                             ".svg needs a group id=\"part-" + std::to_string(id) + "\"");
        }
      }
    }
    if (!errors.empty()) {
      // The clip file of the last good build stays until the source is fixed.
      ctx.log.Errors(errors);
      ctx.manifest.Forget("clip:" + clip);
      continue;
    }
    std::string out = "movieClips/" + clip, err;
    // False with no error text means the file already held this text, and the clip then counts as
    // up to date.
    bool wrote = WriteFileIfChanged(ctx.out / out, WriteClipText(exported.text), &err);
    if (!err.empty()) {
      ctx.log.Error(rel + ": " + err);
      continue;
    }
    ctx.manifest.Record("clip:" + clip, {kClipRecipe, {{rel, HashBytes(*text)}}, {out}});
    if (wrote) ctx.rebuilt++;
    else ctx.upToDate++;
  }
  // The opposite check: art with parts that no source animates. Static pictures are left out, as
  // they have no clip. This is only a warning, so it doesn't fail the build.
  for (const auto& [clip, isStatic] : clipsWithArt)
    if (!isStatic && !animated.count(clip))
      ctx.log.Warn("art/" + clip + "/" + clip + ".svg: has parts but no anim/" + clip + ".json, so no clip is made");
}

}  // namespace tools
