#pragma once
// A particle emitter: particles leave the emitter (or a box around it) at `emissionRate` a
// second, in `direction` give or take half of `spread` degrees, at a speed drawn from
// `startSpeed`, fall with `gravityFactor` times the world's gravity, turn, shrink or grow, and
// change colour from `startColor` to `endColor` over their lifetime. They live in the world
// (moving the emitter does not drag live particles along) and are drawn with the sprites, by
// the emitter's sorting layer and order. Random draws come from the emitter's own generator,
// so decoration never disturbs the game's random sequence.
#include <string>
#include <vector>

#include "engine/base/rng.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"

namespace eng {

// A value drawn uniformly between min and max. Scene form: a number, or [min, max].
struct FloatRange {
  float min = 0, max = 0;
  constexpr FloatRange() = default;
  constexpr FloatRange(float v) : min(v), max(v) {}
  constexpr FloatRange(float a, float b) : min(a), max(b) {}
  float Draw(Rng& rng) const { return min == max ? min : rng.Range(min, max); }
};
template <> struct FieldCodec<FloatRange> {
  static void Read(const nlohmann::json& j, FloatRange& out, FieldReader& r);
};

struct Particle {
  Vec2 position;
  Vec2 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
  float rotation = 0;       // degrees
  float rotationSpeed = 0;  // degrees a second
};

class ParticleEmitter : public Component, public WorldDrawable {
 public:
  float emissionRate = 10;      // particles a second
  float duration = 5;           // one cycle of emission, seconds
  bool looping = true;
  bool playOnAwake = true;
  int maxParticles = 500;
  FloatRange startLifetime{2};
  FloatRange startSpeed{1};
  FloatRange startSize{0.2f};
  FloatRange startRotation{0};
  FloatRange rotationSpeed{0};
  float endSizeFactor = 1;      // size at the end of life, as a share of the start size
  float direction = 90;         // degrees, 0 along +x, 90 up
  float spread = 30;            // degrees, the whole width of the cone
  Vec2 shapeSize{0, 0};         // particles start anywhere in this box around the emitter
  float gravityFactor = 0;
  Color startColor = Color::White();
  Color endColor = Color::White();
  SpriteRef sprite;             // none: small squares of the colour
  std::string sortingLayer = "Default";
  int order = 0;

  static constexpr float kGravity = -9.81f;

  void Play();
  // Stops emitting; with `clear` the live particles go too.
  void Stop(bool clear = false);
  // Stops emitting at once; live particles finish their lives.
  void StopLooping();
  void Emit(int count);
  // Every live particle gets this much life left (from now).
  void SetRemainingLifetime(float seconds);
  // Every live particle gets its own remaining life drawn between the two.
  void SetRemainingLifetime(float minSeconds, float maxSeconds);
  // Advances the particles (Update does it each frame with the game's frame time).
  void Simulate(float dt);

  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  void Awake() override;
  void Update() override;
  void OnEnable() override { ShowInWorld(); }
  void OnDisable() override { HideFromWorld(); }

  const Component& drawableComponent() const override { return *this; }
  const std::string& drawSortingLayer() const override { return sortingLayer; }
  int drawSortingOrder() const override { return order; }
  bool DrawBounds(Rect& out) override;
  void Draw(WorldDrawContext& ctx) override;

 private:
  void Spawn();
  Rng rng_;
  bool seeded_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace eng
