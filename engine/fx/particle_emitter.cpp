/*
 * Spawns, moves and draws the particles of one emitter. Play opens a cycle, and each frame Update
 * hands the frame time to Simulate, which ages and moves live particles, removes the expired ones,
 * then turns rate times time into new ones through Emit and Spawn. Spawn works out a world
 * position and velocity from the transform at that moment, so moving or turning the emitter later
 * affects only new particles. Draw and DrawBounds read the live particles without changing them.
 */
#include "engine/fx/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/reflection.h"

namespace eng {

TC_REGISTER_COMPONENT(ParticleEmitter) {
  t.Field("emissionRate", &ParticleEmitter::emissionRate)
      .Field("duration", &ParticleEmitter::duration)
      .Field("looping", &ParticleEmitter::looping)
      .Field("playOnAwake", &ParticleEmitter::playOnAwake)
      .Field("maxParticles", &ParticleEmitter::maxParticles)
      .Field("startLifetime", &ParticleEmitter::startLifetime)
      .Field("startSpeed", &ParticleEmitter::startSpeed)
      .Field("startSize", &ParticleEmitter::startSize)
      .Field("startRotation", &ParticleEmitter::startRotation)
      .Field("rotationSpeed", &ParticleEmitter::rotationSpeed)
      .Field("endSizeFactor", &ParticleEmitter::endSizeFactor)
      .Field("direction", &ParticleEmitter::direction)
      .Field("spread", &ParticleEmitter::spread)
      .Field("shapeSize", &ParticleEmitter::shapeSize)
      .Field("gravityFactor", &ParticleEmitter::gravityFactor)
      .Field("startColor", &ParticleEmitter::startColor)
      .Field("endColor", &ParticleEmitter::endColor)
      .Field("sprite", &ParticleEmitter::sprite)
      .Field("sortingLayer", &ParticleEmitter::sortingLayer)
      .Field("order", &ParticleEmitter::order)
      .Method("Play", &ParticleEmitter::Play)
      .Method("StopLooping", &ParticleEmitter::StopLooping);
}

void FieldCodec<FloatRange>::Read(const nlohmann::json& j, FloatRange& out, FieldReader& r) {
  if (j.is_number()) {
    out = FloatRange(j.get<float>());
    return;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    // Reversed ends such as [3, 1] are kept as they stand, because Rng::Range swaps them when
    // drawing.
    out = FloatRange(j[0].get<float>(), j[1].get<float>());
    return;
  }
  // On failure `out` keeps the value it had.
  r.Fail("expected a number or [min, max], got " + detail::Describe(j));
}

void ParticleEmitter::Awake() {
  if (!seeded_) {
    // Its own sequence, the same on every run of the same scene.
    rng_.Seed(0x9e3779b97f4a7c15ull ^ gameObject().creationOrder());
    seeded_ = true;
  }
  if (playOnAwake) Play();
}

void ParticleEmitter::Play() {
  // Play may run before Awake, so it seeds too; the flag keeps the later of the two from
  // restarting the sequence.
  if (!seeded_) {
    rng_.Seed(0x9e3779b97f4a7c15ull ^ gameObject().creationOrder());
    seeded_ = true;
  }
  emitting_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
}

void ParticleEmitter::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleEmitter::StopLooping() {
  // This outlasts the call: a later Play runs one cycle of `duration` seconds and then stops
  // emitting.
  looping = false;
  emitting_ = false;
}

void ParticleEmitter::SetRemainingLifetime(float seconds) {
  // Lifetime counts from birth, so the age is added: at age 3, asking for 2 more seconds gives a
  // lifetime of 5. Zero or less makes lifetime equal to age, and the next step removes the
  // particle.
  for (Particle& p : particles_) p.lifetime = p.age + std::max(0.0f, seconds);
}

void ParticleEmitter::SetRemainingLifetime(float a, float b) {
  for (Particle& p : particles_) p.lifetime = p.age + std::max(0.0f, rng_.Range(a, b));
}

void ParticleEmitter::Spawn() {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  Vec2 origin = transform().position().xy();
  // Without a box no numbers are drawn here, so giving shapeSize a value shifts every later draw
  // of the sequence.
  if (shapeSize.x > 0 || shapeSize.y > 0)
    origin += transform().TransformDirection({rng_.Range(-0.5f, 0.5f) * shapeSize.x, rng_.Range(-0.5f, 0.5f) * shapeSize.y});
  p.position = origin;
  // With direction 90, no rotation and spread 30, the angle falls between 75 and 105 degrees.
  float angle = (direction + transform().rotation() + rng_.Range(-0.5f, 0.5f) * spread) * kDegToRad;
  p.velocity = Vec2{std::cos(angle), std::sin(angle)} * startSpeed.Draw(rng_);
  p.lifetime = std::max(0.001f, startLifetime.Draw(rng_));
  p.size = std::max(0.0f, startSize.Draw(rng_));
  p.rotation = startRotation.Draw(rng_);
  p.rotationSpeed = rotationSpeed.Draw(rng_);
  particles_.push_back(p);
}

void ParticleEmitter::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y += kGravity * gravityFactor * dt;
    p.position += p.velocity * dt;
    p.rotation += p.rotationSpeed * dt;
  }
  // Expired particles go before emission, so their places under maxParticles are free again in the
  // same step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting_) return;
  float active = dt;
  if (!looping) {
    // Only the part of the step inside the cycle emits: with duration 5, cycleTime_ 4.9 and dt
    // 0.25, active is 0.1.
    active = std::min(dt, std::max(0.0f, duration - cycleTime_));
    cycleTime_ += dt;
    if (cycleTime_ >= duration) emitting_ = false;
  }
  // The fraction carries over, or low rates would never emit: at 10 a second and 0.016 s steps the
  // debt grows by 0.16, reaches 1.12 on the seventh step, spawns one particle and keeps 0.12.
  emitDebt_ += std::max(0.0f, emissionRate) * active;
  int n = static_cast<int>(emitDebt_);
  // The whole count is paid off even if the cap below cuts it, so particles over the cap are
  // dropped, not owed.
  emitDebt_ -= static_cast<float>(n);
  // A long frame never floods the emitter.
  Emit(std::min(n, maxParticles));
}

void ParticleEmitter::Update() { Simulate(Time::deltaTime()); }

bool ParticleEmitter::DrawBounds(Rect& out) {
  if (particles_.empty()) return false;
  Vec2 lo = particles_[0].position, hi = lo;
  float reach = 0;
  for (const Particle& p : particles_) {
    lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y)};
    hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y)};
    // Size runs in a straight line from p.size to p.size * endSizeFactor, so the larger end bounds
    // it.
    reach = std::max(reach, p.size * std::max(1.0f, endSizeFactor));
  }
  Vec2 half{reach, reach};
  if (sprite) {
    Vec2 s = sprite->worldSize();
    // The diagonal is at most about 1.42 times the longer side, so 1.5 covers the sprite even when
    // it turns about a corner.
    half = half * std::max(s.x, s.y) * 1.5f;
  }
  out = Rect::FromMinMax(lo - half, hi + half);
  return true;
}

void ParticleEmitter::Draw(WorldDrawContext& ctx) {
  for (const Particle& p : particles_) {
    // SetRemainingLifetime(0) on a particle of age 0 leaves a lifetime of 0; the check avoids
    // dividing by it.
    float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
    Color c = Color::Lerp(startColor, endColor, t);
    float size = p.size * Lerp(1, endSizeFactor, t);
    if (c.a <= 0 || size <= 0) continue;
    if (sprite && sprite->texture) {
      // The sprite at its own size times the particle's size.
      Affine2 m = ctx.worldToScreen * Affine2::TRS(p.position, p.rotation, {size, size});
      DrawSprite(ctx.batch, *sprite, m, c);
    } else {
      Affine2 m = ctx.worldToScreen * Affine2::TRS(p.position, p.rotation, {size, size});
      Vec2 corners[4] = {m.Apply({-0.5f, -0.5f}), m.Apply({0.5f, -0.5f}), m.Apply({0.5f, 0.5f}), m.Apply({-0.5f, 0.5f})};
      Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      ctx.batch.Quad(nullptr, corners, uv, c);
    }
  }
}

}  // namespace eng
