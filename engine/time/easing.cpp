/*
 * Turns linear progress into curved progress and translates curves to and from their text names.
 * Evaluate settles the two ends first and then picks one formula; the bounce and elastic families
 * each rest on one "out" helper, which is mirrored and halved for their other forms. Both name
 * lookups scan the same table, so a curve without a row there cannot be found by name.
 */
#include "engine/time/easing.h"

#include <cmath>

#include "engine/base/math.h"

namespace eng {

namespace {
// Four arcs of one parabola, the later three shifted to their own low points and lifted so that
// neighbours meet at 1. For t = 0.5 the second arc applies: t becomes about -0.0455 and the result
// about 0.766.
float OutBounce(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
  if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}
// A sine wave around 1 whose swing halves with each 0.1 of t. At t = 1 it gives about 1.0005, so
// the exact end comes from the guard in Evaluate.
float OutElastic(float t) {
  const float p = 0.3f;
  return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * (2 * kPi) / p) + 1;
}

struct Named {
  Ease ease;
  std::string_view name;
};
constexpr Named kNames[] = {
    {Ease::Linear, "linear"},
    {Ease::EaseInQuad, "easeInQuad"}, {Ease::EaseOutQuad, "easeOutQuad"}, {Ease::EaseInOutQuad, "easeInOutQuad"},
    {Ease::EaseInCubic, "easeInCubic"}, {Ease::EaseOutCubic, "easeOutCubic"}, {Ease::EaseInOutCubic, "easeInOutCubic"},
    {Ease::EaseInQuart, "easeInQuart"}, {Ease::EaseOutQuart, "easeOutQuart"}, {Ease::EaseInOutQuart, "easeInOutQuart"},
    {Ease::EaseInQuint, "easeInQuint"}, {Ease::EaseOutQuint, "easeOutQuint"}, {Ease::EaseInOutQuint, "easeInOutQuint"},
    {Ease::EaseInSine, "easeInSine"}, {Ease::EaseOutSine, "easeOutSine"}, {Ease::EaseInOutSine, "easeInOutSine"},
    {Ease::EaseInExpo, "easeInExpo"}, {Ease::EaseOutExpo, "easeOutExpo"}, {Ease::EaseInOutExpo, "easeInOutExpo"},
    {Ease::EaseInCirc, "easeInCirc"}, {Ease::EaseOutCirc, "easeOutCirc"}, {Ease::EaseInOutCirc, "easeInOutCirc"},
    {Ease::EaseInBack, "easeInBack"}, {Ease::EaseOutBack, "easeOutBack"}, {Ease::EaseInOutBack, "easeInOutBack"},
    {Ease::EaseInBounce, "easeInBounce"}, {Ease::EaseOutBounce, "easeOutBounce"}, {Ease::EaseInOutBounce, "easeInOutBounce"},
    {Ease::Spring, "spring"}, {Ease::EaseInElastic, "easeInElastic"}, {Ease::EaseOutElastic, "easeOutElastic"},
    {Ease::EaseInOutElastic, "easeInOutElastic"},
};
}  // namespace

float Evaluate(Ease ease, float t) {
  // The guards also keep the formulas in their domain: the square roots need t within [0, 1], and
  // Spring raises 1 - t to a fractional power.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float s = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::EaseInQuad: return t * t;
    case Ease::EaseOutQuad: return 1 - (1 - t) * (1 - t);
    // The "in" curve at double speed and half height, then its mirror image, meeting at 0.5: t =
    // 0.25 gives 0.125, t = 0.75 gives 0.875.
    case Ease::EaseInOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::EaseInCubic: return t * t * t;
    case Ease::EaseOutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::EaseInOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::EaseInQuart: return t * t * t * t;
    case Ease::EaseOutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::EaseInOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::EaseInQuint: return t * t * t * t * t;
    case Ease::EaseOutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::EaseInOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::EaseInSine: return 1 - std::cos(t * kPi / 2);
    case Ease::EaseOutSine: return std::sin(t * kPi / 2);
    case Ease::EaseInOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::EaseInExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::EaseOutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::EaseInOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::EaseInCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::EaseOutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::EaseInOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::EaseInBack: return t * t * ((s + 1) * t - s);
    case Ease::EaseOutBack: { float u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
    case Ease::EaseInOutBack: {
      // Each half is drawn at half height; the larger factor keeps the dip below 0 at about 0.1,
      // as in EaseInBack.
      const float s2 = s * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((s2 + 1) * 2 * t - s2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((s2 + 1) * (t * 2 - 2) + s2) + 2) / 2;
    }
    case Ease::EaseInBounce: return 1 - OutBounce(1 - t);
    case Ease::EaseOutBounce: return OutBounce(t);
    case Ease::EaseInOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::Spring:
      return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + (1.2f * (1 - t)));
    case Ease::EaseInElastic: return 1 - OutElastic(1 - t);
    case Ease::EaseOutElastic: return OutElastic(t);
    case Ease::EaseInOutElastic: return t < 0.5f ? (1 - OutElastic(1 - 2 * t)) / 2 : (1 + OutElastic(2 * t - 1)) / 2;
  }
  return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const auto& n : kNames)
    if (n.name == name) return n.ease;
  // Short forms: "inOutQuad", "outExpo".
  for (const auto& n : kNames) {
    std::string_view full = n.name;
    // "linear" and "spring" lack the prefix and so have no short form. Equal lengths keep i + 4
    // inside full.
    if (full.size() > 4 && full.substr(0, 4) == "ease" && name.size() == full.size() - 4) {
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) {
        char a = name[i], b = full[i + 4];
        // Only this one letter is lowered: "inOutQuad" matches "easeInOutQuad", but "InOutQuad"
        // and "inoutquad" do not.
        if (i == 0 && b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        same = a == b;
      }
      if (same) return n.ease;
    }
  }
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  for (const auto& n : kNames)
    if (n.ease == ease) return n.name;
  // Reached only for a value that has no row in the table.
  return "linear";
}

}  // namespace eng
