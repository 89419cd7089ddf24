// Art naming rules, sprite cutting and sheet packing.
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "tools/assets/art_sources.h"
#include "tools/assets/atlas.h"
#include "tools/assets/opaque_rect.h"
#include "tools/assets/picture_pieces.h"
#include "tools/assets/sprite_packer.h"
#include "tools/assets/svg_render.h"

namespace {

// The view box runs from -100 to 100 both ways, which puts the origin, where a sprite's pivot
// goes, in the middle of the picture.
std::string Svg(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-100 -100 200 200\">" + body + "</svg>";
}

// Reads the sprite names out of a picture made from `body`. An empty `clip` stands for a UI
// picture, hud_x.svg, which follows other naming rules than a clip's picture. Failures show only
// through `errors`, since the reader's own result is not looked at.
std::vector<std::string> SpriteNames(const std::string& clip, const std::string& body, std::vector<std::string>* errors = nullptr) {
  tools::ArtFile file{"x.svg", clip.empty() ? "art/ui/hud_x.svg" : "art/" + clip + "/" + clip + ".svg", clip, false, {}};
  if (clip.empty()) file.path = "art/ui/hud_x.svg";
  tools::BuildLog log;
  tools::ReadArtSprites(file, Svg(body), log);
  if (errors) *errors = log.errors();
  std::vector<std::string> names;
  for (const auto& s : file.sprites) names.push_back(s.name);
  return names;
}

TEST(ArtNaming, GroupsBecomeSpritesByTheClipRules) {
  const std::string dot = "<circle r=\"5\"/>";
  // A clip's sprite is the clip name, an underscore, and what follows "part-", with later dashes
  // turned to underscores: "part-12-bloodPart" of lamp gives "lamp_12_bloodPart".
  EXPECT_EQ(SpriteNames("lamp", "<g id=\"part-0\">" + dot + "</g><g id=\"part-12-bloodPart\">" + dot + "</g>"),
            (std::vector<std::string>{"lamp_0", "lamp_12_bloodPart"}));
  EXPECT_EQ(SpriteNames("rock", "<g id=\"static\">" + dot + "</g>"), (std::vector<std::string>{"rock_staticMovieClip"}));
  // A UI group's id is the sprite name as it stands, and a group without an id beside it adds no
  // sprite.
  EXPECT_EQ(SpriteNames("", "<g id=\"hud_pause\">" + dot + "</g><g>" + dot + "</g>"),
            (std::vector<std::string>{"hud_pause"}));
  EXPECT_EQ(SpriteNames("", dot), (std::vector<std::string>{"hud_x"}));  // no ided group: the file is the sprite
}

TEST(ArtNaming, RefusesGroupsThatBreakTheRules) {
  const std::string dot = "<circle r=\"5\"/>";
  struct Case {
    std::string clip, body, what;
  } cases[] = {
      {"lamp", "<g id=\"part_3\">" + dot + "</g>", "group \"part_3\": expected \"part-<N>\""},
      {"lamp", "<g id=\"part-1\">" + dot + "</g><g id=\"part-1-bloodPart\">" + dot + "</g>", "part 1 is drawn twice"},
      {"rock", "<g id=\"static\">" + dot + "</g><g id=\"part-0\">" + dot + "</g>", "a static clip has only"},
      {"lamp", "<g id=\"stand\">" + dot + "</g>", "no group id=\"part-<N>\""},
      {"", "<g id=\"pause\">" + dot + "</g>", "needs an underscore"},
      {"", "<g id=\"hud_bar\" data-border=\"10 10 x 10\">" + dot + "</g>", "data-border is four pixel sizes"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    SpriteNames(c.clip, c.body, &errors);
    ASSERT_FALSE(errors.empty()) << c.body;
    // Only the first error is compared, so a case should break one rule, or break the wanted one
    // first.
    EXPECT_NE(errors[0].find(c.what), std::string::npos) << errors[0];
  }
  std::string why;
  EXPECT_FALSE(tools::IsValidClipName("green_monster", &why));
  EXPECT_EQ(why, "a clip name holds no underscore");
  EXPECT_TRUE(tools::IsValidClipName("greenMonster2"));
}

TEST(ArtNaming, ScanNamesTheFolderOfABadClip) {
  testing_support::TempDir dir;
  dir.Write("art/green_monster/green_monster.svg", Svg("<g id=\"part-0\"><circle r=\"5\"/></g>"));
  dir.Write("art/lamp/other.svg", Svg(""));
  tools::BuildLog log;
  auto scan = tools::ScanArt(dir.path(), log);
  auto errors = log.errors();
  // Both folders are reported in one scan, since the first bad one does not stop it. The count is
  // asserted because the next lines index the list.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "art/green_monster: a clip name holds no underscore");
  EXPECT_EQ(errors[1], "art/lamp: the clip's picture must be lamp.svg");
  EXPECT_TRUE(scan.files.empty());
}

TEST(ArtRender, CutsEachPartToItsInkWithThePivotAtTheOrigin) {
  // A 40 x 20 block from (-10, -10): its origin sits a quarter of the way in from the left and
  // half way up. With 2 px of padding the HD sprite is 44 x 24; SD is half the art plus padding.
  tools::ArtFile file{"x.svg", "art/t/t.svg", "t", false, {{"part-0", "t_0", false}, {"part-1", "t_1", false}}};
  std::string svg = Svg(
      "<g id=\"part-0\"><rect x=\"-10\" y=\"-10\" width=\"40\" height=\"20\" fill=\"red\"/></g>"
      "<g id=\"part-1\" opacity=\"0.5\"><rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"blue\"/></g>");
  tools::RenderedArt out;
  tools::BuildLog log;
  ASSERT_TRUE(tools::RenderArtFile(file, svg, out, log)) << (log.errors().empty() ? "" : log.errors()[0]);
  ASSERT_EQ(out.hd.size(), 2u);
  EXPECT_EQ(out.hd[0].image.width, 44);
  EXPECT_EQ(out.hd[0].image.height, 24);
  // The origin is 10 px into the block plus 2 px of padding, hence 12 of 44. In SD the block is 20
  // x 10, so the same point is 5 + 2 = 7 of 24.
  EXPECT_FLOAT_EQ(out.hd[0].pivotX, 12.0f / 44);
  EXPECT_FLOAT_EQ(out.hd[0].pivotY, 12.0f / 24);
  EXPECT_EQ(out.sd[0].image.width, 24);
  EXPECT_EQ(out.sd[0].image.height, 14);
  EXPECT_FLOAT_EQ(out.sd[0].pivotX, 7.0f / 24);
  // A translucent group lies where it is drawn too (librsvg reports such groups' bounds oddly).
  EXPECT_EQ(out.hd[1].image.width, 24);
  EXPECT_FLOAT_EQ(out.hd[1].pivotX, 2.0f / 24);
  // pivotY counts from the bottom edge. This block hangs down from the origin, so the pivot lies
  // 20 px of ink and 2 px of padding above the bottom: 22 of 24.
  EXPECT_FLOAT_EQ(out.hd[1].pivotY, 22.0f / 24);
  // Padding stays clear; the ink starts right inside it.
  const auto& img = out.hd[0].image;
  // Alpha is the top byte of a pixel. With 2 px of padding, (1, 1) is still clear and (2, 2) is
  // the first corner pixel of the block.
  EXPECT_EQ(img.pixels[1 * img.width + 1] >> 24, 0u);
  EXPECT_EQ(img.pixels[2 * img.width + 2] >> 24, 0xffu);
}

TEST(ArtRender, KeepsBlurredEdgesThatTheInkBoxMisses) {
  tools::ArtFile file{"x.svg", "art/t/t.svg", "t", false, {{"part-0", "t_0", false}}};
  // The filter region is widened to three times the circle's box, because SVG's default region
  // adds only a tenth on each side and would itself cut the blur off.
  std::string svg = Svg(
      "<defs><filter id=\"b\" x=\"-1\" y=\"-1\" width=\"3\" height=\"3\"><feGaussianBlur stdDeviation=\"6\"/></filter></defs>"
      "<g id=\"part-0\"><circle r=\"20\" fill=\"white\" filter=\"url(#b)\"/></g>");
  tools::RenderedArt out;
  tools::BuildLog log;
  ASSERT_TRUE(tools::RenderArtFile(file, svg, out, log));
  // The circle's 40 px box with padding would give 44 px, so a width above 64 shows that the cut
  // followed the blurred pixels and not the shape's outline.
  EXPECT_GT(out.hd[0].image.width, 40 + 2 * 12);
  EXPECT_NEAR(out.hd[0].pivotX, 0.5f, 0.02f);
}

TEST(SpritePacker, NeverOverlapsAndKeepsToTheSheetLimit) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> side(1, 700);
  std::vector<tools::PackRect> rects(900);
  for (auto& r : rects) r = {side(rng), side(rng)};
  // A rectangle exactly as large as the limit must still be placed; the end of the test tries one
  // a single pixel wider, which must be refused.
  rects.push_back({1024, 1024});
  const int limit = 1024;
  tools::PackResult out;
  ASSERT_TRUE(tools::PackRects(rects, limit, out));
  // With just one sheet the checks below would say nothing about rectangles spread over several.
  ASSERT_GT(out.sheets.size(), 1u);
  for (const auto& s : out.sheets) {
    EXPECT_LE(s.width, limit);
    EXPECT_LE(s.height, limit);
  }
  for (size_t i = 0; i < rects.size(); ++i) {
    const auto& a = out.placements[i];
    // Asserted rather than expected, because the sheet number is used as an index right after.
    ASSERT_GE(a.sheet, 0);
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + rects[i].w, out.sheets[a.sheet].width);
    EXPECT_LE(a.y + rects[i].h, out.sheets[a.sheet].height);
    for (size_t k = i + 1; k < rects.size(); ++k) {
      const auto& b = out.placements[k];
      if (a.sheet != b.sheet) continue;
      // Two rectangles are apart when one ends at or before the other's start on either axis.
      // Touching edges are allowed, as in x 0 to 10 beside x 10 to 20.
      bool apart = a.x + rects[i].w <= b.x || b.x + rects[k].w <= a.x || a.y + rects[i].h <= b.y || b.y + rects[k].h <= a.y;
      ASSERT_TRUE(apart) << "rects " << i << " and " << k << " overlap";
    }
  }
  std::string error;
  EXPECT_FALSE(tools::PackRects({{1025, 10}}, limit, out, &error));
  EXPECT_NE(error.find("does not fit"), std::string::npos);
}

TEST(SpriteSheets, SpritesPastTheTenthSheetFailTheBuildByName) {
  // One 16 px sprite fills a 16 px sheet, so eleven sprites would need an eleventh sheet, which
  // the game never reads.
  std::vector<tools::SpriteImage> images;
  for (int i = 0; i < 11; ++i) images.push_back({"s_" + std::to_string(10 + i), tools::Image(16, 16)});
  std::vector<const tools::SpriteImage*> all;
  // The pointers are taken only after `images` has its full size; growing it later could move the
  // sprites and leave them dangling.
  for (const auto& im : images) all.push_back(&im);
  testing_support::TempDir dir;
  std::vector<std::string> written;
  tools::BuildLog log;
  EXPECT_FALSE(tools::WriteAtlases("atlasHD", 200, all, dir.path(), written, log, 16));
  ASSERT_EQ(log.errors().size(), 1u);
  const std::string error = log.errors()[0];
  // Sheets are numbered from 0, so the eleventh is sheet 10.
  EXPECT_NE(error.find("would go on sheet 10"), std::string::npos) << error;
  bool named = false;
  // Which sprite is left over is up to the packer, so any of the names will do, but exactly one
  // must be over: "(and 0 more)".
  for (const auto& im : images) named |= error.find("sprite \"" + im.name + "\" (and 0 more)") != std::string::npos;
  EXPECT_TRUE(named) << error;
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "atlasHD-0.png")) << "no sheet of a failed build";

  // Ten fill the ten sheets the game reads.
  all.pop_back();
  // A fresh log, so the error of the failed build above does not count against this one.
  tools::BuildLog fine;
  EXPECT_TRUE(tools::WriteAtlases("atlasHD", 200, all, dir.path(), written, fine, 16));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "atlasHD-9.json"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "atlasHD-10.json"));
}

}  // namespace

namespace {

// A picture from rows of text: '#' opaque, '+' half-transparent, '.' see-through.
tools::Image Picture(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and none may be shorter than
  // the first.
  tools::Image img(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      char c = rows[y][x];
      img.pixels[y * img.width + x] = c == '#' ? 0xff336699u : c == '+' ? 0x80102030u : 0u;
    }
  return img;
}

TEST(OpaqueRect, TheLargestOpaqueRectangleSteppingInFromSeeThroughNeighbours) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    tools::PixelRect want;
  };
  // A side steps in one pixel where it borders something not opaque, but not at the picture's own
  // edge. In the tall block, columns 0 and 1 are opaque for all 5 rows; column 1 borders clear
  // pixels and is given up, leaving 1 x 5, while the 6 x 1 strip has clear pixels above and below
  // and keeps nothing there.
  const Case cases[] = {
      {"wholly opaque: the whole picture", {"####", "####", "####"}, {0, 0, 4, 3}},
      {"a landscape: the ground band, one row in from the hills",
       {"..#.....", ".####.#.", "########", "########", "########"},
       {0, 3, 8, 2}},
      {"half-transparent pixels are not opaque", {"#+##", "####", "####"}, {0, 2, 4, 1}},
      {"a tall block beats a wide strip", {"##....", "##....", "######", "##....", "##...."}, {0, 0, 1, 5}},
      {"nothing opaque", {"....", ".++."}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    tools::PixelRect r = tools::LargestOpaqueRect(Picture(c.rows));
    // For an empty result only the emptiness counts; its position is not compared.
    if (c.want.empty()) {
      EXPECT_TRUE(r.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}), std::vector<int>({c.want.x, c.want.y, c.want.w, c.want.h})) << c.what;
  }
}

}  // namespace

namespace {

TEST(OpaqueRect, AFullFramePictureIsOpaqueToItsEdges) {
  // Edges half-covered (or not at all) where the picture's size rounds.
  tools::Image img = Picture({"++++++", "+####+", "+####+", "+####.", "++++++"});
  tools::OpaqueToTheEdges(img);
  tools::PixelRect r = tools::LargestOpaqueRect(img);
  EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}), std::vector<int>({0, 0, 6, 5}));
  tools::Image cut = Picture({"......", "..##..", "......"});
  tools::OpaqueToTheEdges(cut, 1);
  // Pixels 0 and 2 are both in the top row. Pixel 2 lies straight above a solid pixel and takes
  // its colour, while pixel 0 has only clear neighbours.
  EXPECT_EQ(cut.pixels[0], 0u) << "an edge beside nothing opaque stays see-through";
  EXPECT_EQ(cut.pixels[2], 0xff336699u) << "an edge beside opaque takes its colour";
}

}  // namespace

namespace {

// A landscape as the backgrounds have it: clear sky, hills of solid and soft pixels, solid
// ground. Every pixel that is not clear lies in exactly one piece; an opaque piece holds only
// pixels whose neighbours are opaque too, and a pixel left out has only clear neighbours, so
// the pieces drawn look exactly like the whole picture drawn blended.
TEST(PicturePieces, PiecesHoldEveryPixelThatShowsAndOpaqueOnesOnlyOpaqueNeighbourhoods) {
  std::mt19937 rng(7);
  const int w = 96, h = 64;
  std::vector<std::string> rows(h, std::string(w, '.'));
  for (int x = 0; x < w; ++x) {
    // The wave adds -7 to 7 and the noise 0 to 2, so a hill's top lies between rows 13 and 29: the
    // first ten rows are pure sky, and from row 30 down the picture is solid.
    const int top = 20 + static_cast<int>(8 * std::sin(x / 9.0)) + static_cast<int>(rng() % 3);
    for (int y = top; y < h; ++y) rows[y][x] = y == top ? '+' : '#';
  }
  rows[5][40] = '+';  // a star alone in the sky
  const tools::Image img = Picture(rows);
  for (const auto& [band, narrowest] : {std::pair{16, 16}, {8, 4}, {5, 1}}) {
    const auto pieces = tools::CutIntoPieces(img, band, narrowest);
    // Counts for each pixel how many pieces cover it, to find both overlaps and gaps afterwards.
    std::vector<int> owners(static_cast<size_t>(w) * h, 0);
    for (const auto& p : pieces) {
      ASSERT_FALSE(p.rect.empty());
      // Must hold before the loops below, which use the piece's corners to index `owners`.
      ASSERT_TRUE(p.rect.x >= 0 && p.rect.y >= 0 && p.rect.x + p.rect.w <= w && p.rect.y + p.rect.h <= h);
      for (int y = p.rect.y; y < p.rect.y + p.rect.h; ++y)
        for (int x = p.rect.x; x < p.rect.x + p.rect.w; ++x) {
          ++owners[static_cast<size_t>(y) * w + x];
          if (!p.opaque) continue;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              // Clamping makes a border pixel its own neighbour, so the picture's edge does not
              // count as see-through and an opaque piece may reach it.
              const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
              ASSERT_EQ(rows[ny][nx], '#') << "opaque piece at " << x << "," << y << " (band " << band << ")";
            }
        }
    }
    int opaque = 0;
    for (const auto& p : pieces) opaque += p.opaque ? p.rect.w * p.rect.h : 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int n = owners[static_cast<size_t>(y) * w + x];
        ASSERT_LE(n, 1) << x << "," << y << " drawn twice (band " << band << ")";
        if (n == 1) continue;
        // A pixel in no piece must be clear together with its eight neighbours. The lone star at
        // (40, 5) therefore needs a covered block of at least 3 x 3 around it.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
            ASSERT_EQ(rows[ny][nx], '.') << x << "," << y << " is left out beside a pixel that shows (band " << band
                                         << ")";
          }
      }
    // The ground and most of the hills go unblended; the sky is mostly not drawn.
    EXPECT_GT(opaque, w * 30) << "band " << band;
    // Ten rows of sky are 960 pixels, of which fewer than 320 may be drawn; only the star asks for
    // any there.
    EXPECT_LT(std::count(owners.begin(), owners.begin() + w * 10, 1), w * 10 / 3) << "band " << band;
  }
}

}  // namespace
