// The world draw list keeps its drawables and their order from frame to frame; these tests change
// the scene between builds in every way that matters and hold each build to the list a fresh
// sort of everything drawable would give.
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/draw_list.h"
#include "engine/render/render_fixture.h"
#include "engine/render/texture.h"

namespace {

using eng::Handle;
using eng::SpriteRenderer;

// A drawable that is not a quad: it draws itself, and notes how much was drawn before it.
class SelfDrawn : public eng::Component, public eng::WorldDrawable {
 public:
  int order = 0;
  int calls = 0;
  size_t trianglesBefore = 0;
  void OnEnable() override { ShowInWorld(); }
  void OnDisable() override { HideFromWorld(); }
  const eng::Component& drawableComponent() const override { return *this; }
  const std::string& drawSortingLayer() const override { return layer_; }
  int drawSortingOrder() const override { return order; }
  bool DrawBounds(eng::Rect& out) override {
    out = {-1, 30, 2, 2};
    return true;
  }
  void Draw(eng::WorldDrawContext& ctx) override {
    ++calls;
    trianglesBefore = ctx.batch.triangles();
  }

 private:
  std::string layer_ = "Default";
};

class DrawList : public testing_support::RenderTest {
 protected:
  static constexpr eng::Rect kView{-50, -50, 100, 100};

  SpriteRenderer* Add(const char* layer, int order, eng::Vec2 at = {0, 0}) {
    SpriteRenderer* r = MakeSprite("red", at, layer, order);
    made_.emplace_back(r);
    return r;
  }

  // What the list must hold: every live, active, enabled renderer in the view, by layer rank,
  // order, then creation.
  std::vector<const eng::WorldDrawable*> Expected() {
    struct Key {
      int rank, order;
      uint64_t creation;
      const eng::WorldDrawable* d;
    };
    std::vector<Key> keys;
    for (const Handle<SpriteRenderer>& h : made_) {
      SpriteRenderer* r = h.Get();
      if (!r || !r->isActiveAndEnabled() || !r->bounds().Overlaps(kView)) continue;
      keys.push_back({engine().project().SortingLayerRank(r->sortingLayer), r->order, r->gameObject().creationOrder(), r});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      if (a.rank != b.rank) return a.rank < b.rank;
      if (a.order != b.order) return a.order < b.order;
      return a.creation < b.creation;
    });
    std::vector<const eng::WorldDrawable*> out;
    for (const Key& k : keys) out.push_back(k.d);
    return out;
  }

  std::vector<const eng::WorldDrawable*> Built() {
    list_.Build(kView, engine().project());
    std::vector<const eng::WorldDrawable*> out;
    for (const eng::DrawItem& it : list_.items()) out.push_back(it.drawable);
    return out;
  }

  std::vector<Handle<SpriteRenderer>> made_;
  eng::WorldDrawList list_;
};

TEST_F(DrawList, EachBuildIsInDrawingOrderWhateverChangedSinceTheLast) {
  MakeCamera();  // the window's own list builds from the same drawables every frame too
  const char* layers[] = {"Moon", "Default", "Monsters", "Cannon"};
  for (int i = 0; i < 24; ++i) Add(layers[i % 4], (i * 7) % 5);
  ASSERT_EQ(Built(), Expected());

  struct Step {
    const char* what;
    std::function<void(std::vector<SpriteRenderer*>&)> change;
  };
  const Step steps[] = {
      {"nothing", [](auto&) {}},
      {"two orders swapped", [](auto& r) { std::swap(r[3]->order, r[8]->order); }},
      {"every order reversed", [](auto& r) {
         for (size_t i = 0; i < r.size(); ++i) r[i]->order = -static_cast<int>(i);
       }},
      {"layers changed", [](auto& r) {
         r[0]->sortingLayer = "Cannon";
         r[5]->sortingLayer = "Moon";
       }},
      {"disabled, switched off and moved out of view", [](auto& r) {
         r[1]->SetEnabled(false);
         r[2]->gameObject().SetActive(false);
         r[4]->transform().SetLocalPosition({500, 0, 0});
       }},
      {"brought back", [](auto& r) {
         r[1]->SetEnabled(true);
         r[2]->gameObject().SetActive(true);
         r[4]->transform().SetLocalPosition({1, 1, 0});
       }},
      {"destroyed this frame and made anew", [this](auto& r) {
         eng::Destroy(&r[6]->gameObject());
         eng::DestroyImmediate(&r[7]->gameObject());
         Add("Default", 2);
         Add("Moon", -3);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    std::vector<SpriteRenderer*> live;
    for (const auto& h : made_)
      if (h) live.push_back(h.Get());
    s.change(live);
    EXPECT_EQ(Built(), Expected());
    Frames(1);
    EXPECT_EQ(Built(), Expected());
  }
}

TEST_F(DrawList, DrawablesThatDrawThemselvesTakeTheirTurnAmongTheSpriteQuads) {
  // Apart, so that none covers another.
  for (int order : {-2, 3, -1, 1, 2}) Add("Default", order, {static_cast<float>(order) * 8, 0});
  auto* self = eng::SceneObject::Create("self")->AddComponent<SelfDrawn>();
  ASSERT_EQ(Built().size(), 6u);
  eng::GeometryBatch first;
  eng::WorldDrawContext ctx{first, eng::Affine2::Identity(), kView};
  list_.Draw(ctx);
  EXPECT_EQ(self->calls, 1);
  EXPECT_EQ(self->trianglesBefore, 4u);  // the two sprites ordered before it, a quad each
  EXPECT_EQ(first.triangles(), 10u);     // and the three after it
  // The quads are taken afresh at each build: one sprite switched off, one faded out.
  made_[0]->SetEnabled(false);
  made_[1]->color.a = 0;
  Built();
  eng::GeometryBatch second;
  eng::WorldDrawContext next{second, eng::Affine2::Identity(), kView};
  list_.Draw(next);
  EXPECT_EQ(self->calls, 2);
  EXPECT_EQ(self->trianglesBefore, 2u);
  EXPECT_EQ(second.triangles(), 6u);
}

TEST_F(DrawList, ASpriteSwappedFlippedOrFreedIsMeasuredAfresh) {
  MakeCamera();
  std::shared_ptr<eng::Texture> texture = eng::SpriteLibrary::Get().Find("red")->texture;
  auto sprite = [&](int w, int h, eng::Vec2 pivot) {
    auto s = std::make_shared<eng::Sprite>();
    s->texture = texture;
    s->w = w, s->h = h;
    s->pivot = pivot;
    s->pixelsPerUnit = 10;
    return s;
  };
  SpriteRenderer* r = Add("Default", 0);
  auto expect = [&](float x, float y, float w, float h) {
    eng::Rect b;
    ASSERT_TRUE(r->DrawBounds(b));
    EXPECT_FLOAT_EQ(b.x, x);
    EXPECT_FLOAT_EQ(b.y, y);
    EXPECT_FLOAT_EQ(b.w, w);
    EXPECT_FLOAT_EQ(b.h, h);
  };
  std::shared_ptr<const eng::Sprite> wide = sprite(40, 10, {0, 0});
  r->sprite = wide;
  expect(0, 0, 4, 1);
  r->flipX = true;  // mirrored about the pivot at its left edge
  expect(-4, 0, 4, 1);
  r->flipY = true;
  expect(-4, -1, 4, 1);
  r->flipX = r->flipY = false;
  r->sprite = sprite(10, 20, {0.5f, 0.5f});
  expect(-0.5f, -1, 1, 2);
  // The renderer does not hold on to a sprite it no longer shows.
  EXPECT_EQ(wide.use_count(), 1);
  // A sprite freed and another made in the same memory is measured as itself.
  alignas(eng::Sprite) unsigned char slot[sizeof(eng::Sprite)];
  auto inSlot = [&](int w) {
    auto* s = new (slot) eng::Sprite();
    s->texture = texture;
    s->w = w, s->h = 10;
    s->pivot = {0, 0};
    s->pixelsPerUnit = 10;
    return std::shared_ptr<const eng::Sprite>(s, [](const eng::Sprite* p) { p->~Sprite(); });
  };
  r->sprite = inSlot(60);
  expect(0, 0, 6, 1);
  r->sprite.reset();  // the first is gone before the second takes its place
  r->sprite = inSlot(20);
  expect(0, 0, 2, 1);
  r->sprite.reset();
}

}  // namespace
