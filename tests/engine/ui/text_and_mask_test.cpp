// Texts (layout, fonts, the texture cache) and soft masks, on the pixels of drawn frames.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine/ui/font.h"
#include "engine/ui/soft_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_fixture.h"

namespace {

using eng::Vec2;

class UiText : public testing_support::UiTest {
 protected:
  void TearDown() override {
    UiTest::TearDown();
    eng::FontLibrary::Reset();
  }
  eng::Text* MakeText(const std::string& s, Vec2 size) {
    eng::SceneObject* canvas = MakeCanvas();
    auto* t = MakeRect("label", canvas, {0, 0}, size)->gameObject().AddComponent<eng::Text>();
    t->text = s;
    return t;
  }
};

TEST_F(UiText, TextureIsMadeAgainOnlyWhenWhatItShowsChanges) {
  MakeCamera();
  eng::Text* t = MakeText("Score 10", {400, 100});
  t->color = eng::Color(0, 1, 0);
  t->fontSize = 40;
  Grab();
  Grab();
  EXPECT_EQ(t->renderCount(), 1);
  t->color = eng::Color(1, 0, 0, 0.5f);  // a fade costs nothing
  Grab();
  EXPECT_EQ(t->renderCount(), 1);
  t->text = "Score 11";
  Grab();
  EXPECT_EQ(t->renderCount(), 2);
  t->fontSize = 30;
  Grab();
  EXPECT_EQ(t->renderCount(), 3);
  Grab();
  EXPECT_EQ(t->renderCount(), 3);
  // Drawn in its colour, inside its rectangle.
  t->color = eng::Color(0, 1, 0);
  Grab();
  int green = 0;
  for (int y = 310; y < 410; ++y)
    for (int x = 440; x < 840; ++x) green += Pixel(x, y).g > 200;
  EXPECT_GT(green, 100);
  EXPECT_EQ(Pixel(430, 360), kBlack);
}

TEST_F(UiText, LinesBreakAtNewlinesAndWrapAtTheRectangle) {
  eng::Text* t = MakeText("one two three four five six seven eight", {200, 50});
  t->fontSize = 24;
  t->wrap = false;
  float one = t->preferredHeight();
  EXPECT_GT(t->preferredWidth(), 200);
  t->wrap = true;
  float wrapped = t->preferredHeight();
  EXPECT_GT(wrapped, 2.5f * one);
  t->text = "one\ntwo";
  t->wrap = false;
  EXPECT_GT(t->preferredHeight(), 1.8f * one);
  EXPECT_LT(t->preferredHeight(), 2.6f * one);
  t->lineSpacing = 2;
  EXPECT_GT(t->preferredHeight(), 2.8f * one);
  t->text = "";
  EXPECT_EQ(t->preferredHeight(), 0);
}

TEST_F(UiText, GlyphsMissingFromTheDisplayFaceComeFromItsFallbacks) {
  content_.Write("fonts.json", R"({"fonts": {
    "display": {"file": "LeckerliOne-Regular.ttf", "fallbacks": ["body"]},
    "body": {"file": "DejaVuSans.ttf"}}})");
  auto& lib = eng::FontLibrary::Get();
  const auto& faces = lib.Faces("display");
  ASSERT_GE(faces.size(), 2u);
  EXPECT_EQ(faces[0].filename(), "LeckerliOne-Regular.ttf");
  std::vector<TTF_Font*> open;
  for (const auto& f : faces) open.push_back(lib.Open(f, 32));
  eng::TextLayout layout = eng::LayoutText("Go Вперёд", open, 0, 1);
  ASSERT_EQ(layout.lines.size(), 1u);
  ASSERT_GE(layout.lines[0].runs.size(), 2u);
  EXPECT_EQ(layout.lines[0].runs[0].face, 0);
  EXPECT_EQ(layout.lines[0].runs.back().utf8, "Вперёд");
  EXPECT_NE(layout.lines[0].runs.back().face, 0);

  EXPECT_TRUE(lib.Knows("display"));
  EXPECT_FALSE(lib.Knows("comic"));
  // Malformed bytes do not stop the text.
  EXPECT_EQ(eng::DecodeUtf8("a\xff" "b").size(), 3u);
}

class TextFitting : public UiText {
 protected:
  void SetUp() override {
    UiText::SetUp();
    content_.Write("fonts.json", R"({"fonts": {
      "display": {"file": "LeckerliOne-Regular.ttf", "fallbacks": ["body"]},
      "body": {"file": "DejaVuSans.ttf"}}})");
  }
  static std::vector<TTF_Font*> FacesAt(const std::string& font, int size) {
    std::vector<TTF_Font*> open;
    for (const auto& f : eng::FontLibrary::Get().Faces(font)) open.push_back(eng::FontLibrary::Get().Open(f, size));
    return open;
  }
  static eng::FittedText Fit(const std::string& s, int w, int h, int maxSize, int minSize, bool wrap) {
    return eng::FitText(s, [](int size) { return FacesAt("body", size); }, w, h, maxSize, minSize, wrap, 1);
  }
};

TEST_F(TextFitting, ATooLongTextShrinksThenWrapsAndNeverLeavesItsBox) {
  struct Case {
    const char* text;
    int w, h;
    bool wrap;
    int expectSize;  // 0: anything between the bounds
    size_t lines;    // 0: more than one
    bool fits;
  };
  const char* quit = "Willst du das Spiel wirklich verlassen";
  const Case cases[] = {
      {"Replay", 400, 60, false, 40, 1, true},  // fits as it is
      {quit, 600, 60, false, 0, 1, true},       // shrinks, keeps its one line
      {quit, 160, 90, false, 16, 0, true},      // even the minimum is too wide: wrapped there
      {quit, 400, 200, true, 40, 0, true},      // a wrapping text wraps at full size first
      {"Kladbische", 20, 200, true, 16, 0, false},  // no size keeps the word whole
  };
  for (const Case& c : cases) {
    eng::FittedText f = Fit(c.text, c.w, c.h, 40, 16, c.wrap);
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(f.fits, c.fits);
    if (c.expectSize) {
      EXPECT_EQ(f.pixelSize, c.expectSize);
    } else {
      EXPECT_LT(f.pixelSize, 40);
      EXPECT_GT(f.pixelSize, 16);
    }
    if (c.lines) EXPECT_EQ(f.layout.lines.size(), c.lines);
    else EXPECT_GT(f.layout.lines.size(), 1u);
    if (!c.fits) continue;
    EXPECT_LE(f.layout.width, c.w);
    EXPECT_LE(f.layout.height, c.h);
    // The largest size that fits: a pixel more would not, in the same wrapping.
    if (f.pixelSize < 40 && f.pixelSize > 16)
      EXPECT_FALSE(Fit(c.text, c.w, c.h, f.pixelSize + 1, f.pixelSize + 1, c.wrap).fits);
  }
}

TEST_F(TextFitting, PunctuationAfterASpaceStaysWithItsWord) {
  // French puts a space before "?": a break there would leave the "?" alone on the next line.
  auto faces = FacesAt("body", 30);
  eng::TextLayout whole = eng::LayoutText("Tu pars déjà", faces, 0, 1);
  eng::TextLayout l = eng::LayoutText("Tu pars déjà ?", faces, whole.width + 4, 1);
  ASSERT_EQ(l.lines.size(), 2u);
  std::string last;
  for (const auto& run : l.lines[1].runs) last += run.utf8;
  EXPECT_EQ(last, "déjà ?");
}

TEST_F(TextFitting, ANumberOrSignTakesTheFaceOfTheWordsAroundIt) {
  // The display face has no Cyrillic: a Russian title is drawn by the fallback, and so is the
  // "1" and the "?" in it, instead of a lone glyph of another hand.
  auto faces = FacesAt("display", 32);
  eng::TextLayout l = eng::LayoutText("Комната 1 ?", faces, 0, 1);
  ASSERT_EQ(l.lines.size(), 1u);
  for (const auto& run : l.lines[0].runs) EXPECT_NE(run.face, 0) << "\"" << run.utf8 << "\"";
  // In a Latin title the number keeps the display face.
  eng::TextLayout latin = eng::LayoutText("Room 1", faces, 0, 1);
  for (const auto& run : latin.lines[0].runs) EXPECT_EQ(run.face, 0) << "\"" << run.utf8 << "\"";
}

TEST_F(TextFitting, InkPastTheLastAdvanceIsKeptWhole) {
  // The display face's letters swing past their advance ("g", "n" end in swashes): the drawn
  // text holds every pixel the face draws for the word, where the face draws it.
  struct Case {
    const char* font;
    const char* text;
    int align;
  } cases[] = {{"display", "programming", 0}, {"display", "animation", 1}, {"display", "Credits", 2}, {"body", "jump", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " \"" + c.text + "\"");
    auto faces = FacesAt(c.font, 48);
    eng::TextLayout layout = eng::LayoutText(c.text, faces, 0, 1);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].runs.size(), 1u);
    SDL_Surface* own = TTF_RenderUTF8_Blended(faces[0], c.text, SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(own);
    SDL_Surface* ref = SDL_ConvertSurfaceFormat(own, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(own);
    int inkLeft = -1;
    SDL_Surface* drawn = eng::RasterizeText(layout, faces, c.align, &inkLeft);
    ASSERT_TRUE(drawn);
    EXPECT_GE(inkLeft, 0);
    EXPECT_GE(drawn->w, ref->w);
    EXPECT_GE(drawn->w - inkLeft, layout.width) << "the layout's box is inside the picture";
    auto alpha = [](SDL_Surface* s, int x, int y) {
      return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
    };
    // One run: the face's picture sits at the surface's left edge, lowered to the layout's baseline.
    int dy = layout.ascent - TTF_FontAscent(faces[0]);
    long refInk = 0, drawnInk = 0, mismatched = 0;
    for (int y = 0; y < ref->h; ++y)
      for (int x = 0; x < ref->w; ++x) {
        refInk += alpha(ref, x, y);
        if (y + dy >= 0 && y + dy < drawn->h) mismatched += alpha(ref, x, y) != alpha(drawn, x, y + dy);
      }
    for (int y = 0; y < drawn->h; ++y)
      for (int x = 0; x < drawn->w; ++x) drawnInk += alpha(drawn, x, y);
    EXPECT_EQ(drawnInk, refInk);
    EXPECT_EQ(mismatched, 0);
    SDL_FreeSurface(drawn);
    SDL_FreeSurface(ref);
  }
}

TEST_F(TextFitting, ATextInItsRectangleIsDrawnAtTheSizeThatFits) {
  MakeCamera();
  eng::Text* t = MakeText("Nochmal spielen und gewinnen", {200, 50});
  t->font = eng::FontRef{"body"};
  t->fontSize = 40;
  t->minFontSize = 12;
  t->wrap = false;
  eng::Text::Fit fit = t->CurrentFit();
  EXPECT_TRUE(fit.fits);
  EXPECT_LT(fit.fontSize, 40);
  EXPECT_LE(fit.width, 200.5f);
  t->bestFit = false;  // drawn as set, it spills out
  EXPECT_FALSE(t->CurrentFit().fits);
}

class UiMask : public testing_support::UiTest {
 protected:
  eng::SoftMask* MakeFader(eng::SoftMaskMode mode, bool hard, float cutOff) {
    MakeCamera();
    eng::SceneObject* canvas = MakeCanvas();
    eng::Image* cover = MakeImage("fader", canvas, {0, 0}, {1000, 200}, eng::Color(1, 0, 0));
    auto* m = cover->gameObject().AddComponent<eng::SoftMask>();
    m->mode = mode;
    m->hardBlend = hard;
    m->cutOff = cutOff;
    m->softness = 0.2f;
    // A child inside the mask is cut the same way.
    MakeImage("inner", &cover->gameObject(), {0, -150}, {1000, 100}, eng::Color(0, 0, 1));
    return m;
  }
  // Red at a fraction across the 1000 wide cover (x from 140 to 1140).
  int RedAt(float u) const { return Pixel(static_cast<int>(140 + u * 1000), 360).r; }
};

TEST_F(UiMask, CutOffSweepsAcrossHardOrSoft) {
  MakeFader(eng::SoftMaskMode::LeftToRight, true, 0.5f);
  Grab();
  EXPECT_EQ(RedAt(0.25f), 0);
  EXPECT_EQ(RedAt(0.75f), 255);
  EXPECT_EQ(Pixel(390, 510).b, 0) << "the child is cut too";
  EXPECT_EQ(Pixel(890, 510).b, 255);
}

TEST_F(UiMask, SoftEdgeFadesAndTheEndsShowAllOrNothing) {
  eng::SoftMask* m = MakeFader(eng::SoftMaskMode::LeftToRight, false, 0.5f);
  Grab();
  // The soft edge runs from 0.4 to 0.6 of the width at cut-off 0.5.
  EXPECT_EQ(RedAt(0.3f), 0);
  EXPECT_NEAR(RedAt(0.5f), 128, 10);
  EXPECT_EQ(RedAt(0.7f), 255);
  m->gameObject().AddComponent<eng::Button>();
  m->cutOff = 0;
  Grab();
  EXPECT_EQ(RedAt(0.01f), 255);
  EXPECT_EQ(engine().BuildReport()["ui"].size(), 1u);
  m->cutOff = 1;
  Grab();
  EXPECT_EQ(RedAt(0.99f), 0);
  EXPECT_EQ(engine().BuildReport()["ui"].size(), 0u) << "wholly cut away, it is not visible";
}

TEST_F(UiMask, AlphaModeFadesEvenly) {
  eng::SoftMask* m = MakeFader(eng::SoftMaskMode::Alpha, false, 0.25f);
  Grab();
  EXPECT_NEAR(RedAt(0.1f), 191, 3);
  EXPECT_NEAR(RedAt(0.9f), 191, 3);
  m->hardBlend = true;
  Grab();
  EXPECT_EQ(RedAt(0.5f), 255);
}

TEST_F(UiMask, ClippingRectangleCutsDrawingAndPresses) {
  MakeCamera();
  eng::SceneObject* canvas = MakeCanvas();
  auto* window = MakeRect("list", canvas, {0, 0}, {200, 100});
  window->gameObject().AddComponent<eng::RectMask>();
  MakeButton("row", &window->gameObject(), {0, 0}, {400, 400}, eng::Color(1, 0, 0));
  Grab();
  EXPECT_EQ(Pixel(640, 360), kRed);
  EXPECT_EQ(Pixel(735, 405), kRed);
  EXPECT_EQ(Pixel(745, 360), kBlack);
  EXPECT_EQ(Pixel(640, 420), kBlack);
  Click({800, 360});
  EXPECT_TRUE(clicks_.empty()) << "the row's part outside the list takes no press";
  Click({700, 380});
  EXPECT_EQ(clicks_, std::vector<std::string>{"row"});
  // A row scrolled wholly out of the list is out of sight for scripts and reports.
  window->transform().GetChild(0)->SetLocalPosition({0, 600, 0});
  EXPECT_EQ(engine().BuildReport()["ui"].size(), 0u);
}

}  // namespace
