// The art steps of the content build: SVG pictures rendered to cached sprites, the sprites packed
// into the HD and SD sheets, and backgrounds rendered to their own PNGs.
#include <algorithm>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "tools/assets/atlas.h"
#include "tools/assets/build_steps.h"
#include "tools/assets/file_util.h"
#include "tools/assets/opaque_rect.h"
#include "tools/assets/picture_pieces.h"
#include "tools/assets/svg_render.h"
#include "tools/assets/work_pool.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// Each recipe name goes into the entry compared with the manifest before the work and into the one
// recorded after it, so both places must use the same constant.
constexpr const char* kArtRecipe = "art-2";
constexpr const char* kSheetRecipe = "sheets-3";
constexpr const char* kBackRecipe = "back-6";
// Backgrounds fill a 1080p screen with room to spare for shakes and wide screens; the low set
// is half that.
constexpr int kBackWidth = 2048;
constexpr int kBackLowWidth = 1024;

// Turns a picture's relative path into one flat folder name, so "hero/hero.svg" is cached in
// ".cache/hero~hero.svg". RenderArt writes there and BuildSheets reads there, so both must get the
// name from here.
std::string CacheDir(const std::string& rel) {
  std::string name = rel;
  std::replace(name.begin(), name.end(), '/', '~');
  return ".cache/" + name;
}

// Runs as a queued job. It writes an HD and an SD PNG per sprite, then index.json, then sweeps out
// leftovers, and records the manifest entry last, so that an entry stands for outputs already on
// disk. A failed render or write forgets the key instead, which BuildSheets reads as "this picture
// has no usable sprites".
void RenderArt(BuildContext& ctx, const ArtFile& file, const std::string& hash) {
  auto text = ReadFileBytes(file.path);
  if (!text) {
    ctx.log.Error(file.rel + ": cannot read the file");
    return;
  }
  RenderedArt rendered;
  BuildLog local;
  bool ok = RenderArtFile(file, *text, rendered, local);
  // Passed on before the result is looked at, so the warnings of a picture that failed still reach
  // the build's log.
  ctx.log.Errors(local.errors());
  for (const auto& w : local.warnings()) ctx.log.Warn(w);
  std::string dir = CacheDir(file.rel);
  std::error_code ec;
  if (!ok) {
    // The sprites cached by an earlier build go too. With the key forgotten, BuildSheets packs the
    // other pictures without this one.
    fs::remove_all(ctx.out / dir, ec);
    ctx.manifest.Forget("art:" + file.rel);
    return;
  }
  ManifestEntry entry{kArtRecipe, {{file.rel, hash}}, {}};
  nlohmann::ordered_json index = nlohmann::ordered_json::array();
  // The two lists run in step: sd[i] must be the same sprite as hd[i]. The index stores only the
  // HD name, and BuildSheets uses it to find both files, so "hero_3" must exist as hd-hero_3.png
  // and sd-hero_3.png.
  for (size_t i = 0; i < rendered.hd.size(); ++i) {
    for (auto* s : {&rendered.hd[i], &rendered.sd[i]}) {
      std::string png = dir + "/" + (s == &rendered.hd[i] ? "hd-" : "sd-") + s->name + ".png";
      std::string err;
      if (!SavePng(s->image, ctx.out / png, &err)) {
        ctx.log.Error(file.rel + ": " + err);
        ctx.manifest.Forget("art:" + file.rel);
        return;
      }
      entry.outputs.push_back(png);
    }
    auto res = [](const SpriteImage& s) {
      nlohmann::ordered_json j = {{"pivot", {s.pivotX, s.pivotY}}, {"pixelsPerUnit", s.pixelsPerUnit}};
      // The key is left out when there is no border, and BuildSheets tests for its presence before
      // reading it.
      if (s.border) j["border"] = *s.border;
      return j;
    };
    index.push_back({{"name", rendered.hd[i].name}, {"hd", res(rendered.hd[i])}, {"sd", res(rendered.sd[i])}});
  }
  std::string err;
  WriteFileIfChanged(ctx.out / (dir + "/index.json"), index.dump() + "\n", &err);
  // Failure is told by the error text. The function's result says whether anything was written, so
  // it is also false when the content was unchanged.
  if (!err.empty()) {
    ctx.log.Error(file.rel + ": " + err);
    ctx.manifest.Forget("art:" + file.rel);
    return;
  }
  // Has to be listed before the sweep below, which deletes what is in the folder but not in
  // entry.outputs.
  entry.outputs.push_back(dir + "/index.json");
  // Sprites the picture no longer draws; the others were only rewritten if they changed.
  for (const auto& e : fs::directory_iterator(ctx.out / dir, ec)) {
    std::string name = dir + "/" + e.path().filename().string();
    if (std::find(entry.outputs.begin(), entry.outputs.end(), name) == entry.outputs.end()) fs::remove(e.path(), ec);
  }
  ctx.manifest.Record("art:" + file.rel, std::move(entry));
  ctx.rebuilt++;
}

// Renders one background at two widths, saves a PNG for each and describes both in a single JSON
// sidecar. Outputs are named by the file's stem alone, so two backgrounds must not share a stem. A
// failed render or write forgets the key and returns early.
void RenderBack(BuildContext& ctx, const fs::path& svg, const std::string& rel, const std::string& hash) {
  auto text = ReadFileBytes(svg);
  std::string name = svg.stem().string();
  if (!text) {
    ctx.log.Error(rel + ": cannot read the file");
    return;
  }
  ManifestEntry entry{kBackRecipe, {{rel, hash}}, {}};
  // Both passes fill these, and the sidecar uses what the last one left. At 200 user units to a
  // world unit, a picture 1920 units wide is 9.6 world units wide.
  double userW = 0, userH = 0;
  int heights[2] = {0, 0};
  PixelRect opaque[2];
  std::vector<PicturePiece> pieces[2];
  int i = 0;
  // The order matters: index 0 of heights, opaque and pieces is the full picture and index 1 the
  // low one, and the sidecar's keys are filled on that basis.
  for (auto [folder, width] : {std::pair<const char*, int>{"backs", kBackWidth}, {"backsLow", kBackLowWidth}}) {
    Image img;
    if (!RenderWholeSvg(rel, *text, width, img, ctx.log, &userW, &userH)) {
      ctx.manifest.Forget("back:" + rel);
      return;
    }
    // Comes before the measuring, cutting and saving, so that the rectangle, the pieces and the
    // PNG all describe the same pixels.
    OpaqueToTheEdges(img);
    heights[i] = img.height;
    opaque[i] = LargestOpaqueRect(img);
    // The low picture is half the size: its bands are half as tall, to cut the same rows.
    pieces[i] = CutIntoPieces(img, i == 0 ? 16 : 8, i == 0 ? 16 : 8);
    ++i;
    std::string out = std::string(folder) + "/" + name + ".png", err;
    if (!SavePng(img, ctx.out / out, &err)) {
      ctx.log.Error(rel + ": " + err);
      ctx.manifest.Forget("back:" + rel);
      return;
    }
    entry.outputs.push_back(out);
  }
  // The picture's size in the world, for whoever places it (user units are HD pixels).
  nlohmann::ordered_json side = {{"width", kBackWidth},         {"height", heights[0]},
                                 {"lowWidth", kBackLowWidth},    {"lowHeight", heights[1]},
                                 {"worldWidth", userW / 200.0},  {"worldHeight", userH / 200.0}};
  // What can be drawn without blending, in each picture's pixels from its top left.
  auto rect = [](const PixelRect& r) { return nlohmann::ordered_json::array({r.x, r.y, r.w, r.h}); };
  // A picture with no opaque rectangle gets no key at all, so a reader must take a missing key as
  // "nothing opaque".
  if (!opaque[0].empty()) side["opaque"] = rect(opaque[0]);
  if (!opaque[1].empty()) side["lowOpaque"] = rect(opaque[1]);
  // How to draw it: [x, y, w, h, 1 when opaque], clear parts left out.
  auto list = [](const std::vector<PicturePiece>& pieces) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& p : pieces) out.push_back({p.rect.x, p.rect.y, p.rect.w, p.rect.h, p.opaque ? 1 : 0});
    return out;
  };
  side["pieces"] = list(pieces[0]);
  side["lowPieces"] = list(pieces[1]);
  std::string sideName = "backs/" + name + ".json", err;
  WriteFileIfChanged(ctx.out / sideName, side.dump(1) + "\n", &err);
  if (!err.empty()) {
    ctx.log.Error(rel + ": " + err);
    ctx.manifest.Forget("back:" + rel);
    return;
  }
  entry.outputs.push_back(sideName);
  ctx.manifest.Record("back:" + rel, std::move(entry));
  ctx.rebuilt++;
}

}  // namespace

// Scans the art, drops pictures that can't be read, and queues a render for each picture or
// background whose manifest entry is stale. The jobs hold ctx by reference and everything else by
// value, so ctx must outlive them, while art may change.
void PrepareArt(BuildContext& ctx, ArtState& art, std::vector<BuildJob>& jobs) {
  art.scan = ScanArt(ctx.source, ctx.log);
  std::vector<ArtFile> readable;
  for (auto& file : art.scan.files) {
    auto text = ReadFileBytes(file.path);
    if (!text) {
      ctx.log.Error(file.rel + ": cannot read the file");
      continue;
    }
    if (!ReadArtSprites(file, *text, ctx.log)) continue;
    for (const auto& s : file.sprites) {
      // The set spans all pictures, so the insert fails when a name is already taken. The clash is
      // logged as an error, but the picture stays in the list.
      if (!art.spriteNames.insert(s.name).second)
        ctx.log.Error(file.rel + ": sprite " + s.name + " is also drawn by another picture");
    }
    art.hashes.push_back(HashBytes(*text));
    readable.push_back(file);
  }
  // Files and hashes were pushed together in the loop above, so entry i of one belongs to entry i
  // of the other. BuildSheets relies on this.
  art.scan.files = std::move(readable);
  for (size_t i = 0; i < art.scan.files.size(); ++i) {
    const ArtFile& file = art.scan.files[i];
    ManifestEntry wanted{kArtRecipe, {{file.rel, art.hashes[i]}}, {}};
    if (ctx.manifest.IsFresh("art:" + file.rel, wanted)) {
      ctx.upToDate++;
      continue;
    }
    std::string hash = art.hashes[i];
    // The cost only orders the jobs: 40 sprites weigh 2.0, ahead of a background's 1.0.
    jobs.push_back({static_cast<double>(file.sprites.size()) * 0.05, [&ctx, file, hash] { RenderArt(ctx, file, hash); }});
  }
  for (const auto& svg : art.scan.backs) {
    std::string rel = RelativeName(svg, ctx.source);
    std::string hash = HashFile(svg);
    if (ctx.manifest.IsFresh("back:" + rel, {kBackRecipe, {{rel, hash}}, {}})) {
      ctx.upToDate++;
      continue;
    }
    jobs.push_back({1.0, [&ctx, svg, rel, hash] { RenderBack(ctx, svg, rel, hash); }});
  }
}

// Must run once the render jobs are done, since it reads their cached PNGs and manifest entries.
// The sheets are one unit: a change in a single picture packs both the HD and the SD set again.
void BuildSheets(BuildContext& ctx, const ArtState& art) {
  ManifestEntry wanted{kSheetRecipe, {}, {}};
  for (size_t i = 0; i < art.scan.files.size(); ++i) wanted.inputs[art.scan.files[i].rel] = art.hashes[i];
  // A picture without a manifest entry failed to render. The sheets are then packed from the rest,
  // but their own entry is forgotten at the end, so the next build packs them again.
  bool artFailed = false;
  for (const auto& file : art.scan.files)
    if (!ctx.manifest.entries().count("art:" + file.rel)) artFailed = true;
  if (!artFailed && ctx.manifest.IsFresh("sheets", wanted)) {
    ctx.upToDate++;
    return;
  }
  // Load the cached sprites of every picture.
  struct Loaded {
    std::vector<SpriteImage> hd, sd;
  };
  // One slot per picture, sized up front: each thread fills only its own slot, so no lock is
  // needed.
  std::vector<Loaded> loaded(art.scan.files.size());
  BuildLog& log = ctx.log;
  ParallelFor(
      art.scan.files.size(),
      [&](size_t i) {
        const ArtFile& file = art.scan.files[i];
        if (!ctx.manifest.entries().count("art:" + file.rel)) return;  // failed to render: already reported
        std::string dir = CacheDir(file.rel);
        auto text = ReadFileBytes(ctx.out / (dir + "/index.json"));
        // Parsing without exceptions gives a discarded value for bad JSON, and a missing file
        // gives null. Neither is an array, so one test catches both.
        auto index = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!index.is_array()) {
          log.Error(file.rel + ": its rendered sprites are missing; build again");
          return;
        }
        for (const auto& e : index) {
          std::string name = e.value("name", "");
          for (int res = 0; res < 2; ++res) {
            SpriteImage s;
            s.name = name;
            const auto& r = e[res == 0 ? "hd" : "sd"];
            s.pivotX = r["pivot"][0].get<float>();
            s.pivotY = r["pivot"][1].get<float>();
            // Zero means the sprite has no scale of its own. WriteAtlases then treats it as a
            // world sprite and may give it an opaque part.
            s.pixelsPerUnit = r.value("pixelsPerUnit", 0.0f);
            if (r.contains("border")) s.border = r["border"].get<std::array<float, 4>>();
            std::string err;
            if (!LoadPng(ctx.out / (dir + "/" + (res == 0 ? "hd-" : "sd-") + name + ".png"), s.image, &err)) {
              log.Error(file.rel + ": " + err);
              return;
            }
            (res == 0 ? loaded[i].hd : loaded[i].sd).push_back(std::move(s));
          }
        }
      },
      ctx.threads);
  // These point into loaded, which must stay untouched until both sheet sets are written.
  std::vector<const SpriteImage*> hd, sd;
  for (const auto& l : loaded) {
    for (const auto& s : l.hd) hd.push_back(&s);
    for (const auto& s : l.sd) sd.push_back(&s);
  }
  std::vector<std::string> writtenHd, writtenSd;
  bool okHd = true, okSd = true;
  ParallelFor(
      2,
      [&](size_t which) {
        // The two tasks share only the log, which locks itself; each has its own result flag and
        // file list.
        if (which == 0) okHd = WriteAtlases("atlasHD", 200, hd, ctx.out, writtenHd, log);
        else okSd = WriteAtlases("atlasSD", 100, sd, ctx.out, writtenSd, log);
      },
      ctx.threads);
  if (!okHd || !okSd || artFailed) {
    ctx.manifest.Forget("sheets");
    return;
  }
  wanted.outputs = writtenHd;
  wanted.outputs.insert(wanted.outputs.end(), writtenSd.begin(), writtenSd.end());
  ctx.manifest.Record("sheets", std::move(wanted));
  ctx.rebuilt++;
}

}  // namespace tools
