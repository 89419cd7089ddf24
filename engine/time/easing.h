#pragma once
// Easing curves by name, as designers write them in scenes ("easeOutExpo", "linear", ...).
#include <optional>
#include <string_view>

namespace eng {

enum class Ease {
  Linear,
  EaseInQuad, EaseOutQuad, EaseInOutQuad,
  EaseInCubic, EaseOutCubic, EaseInOutCubic,
  EaseInQuart, EaseOutQuart, EaseInOutQuart,
  EaseInQuint, EaseOutQuint, EaseInOutQuint,
  EaseInSine, EaseOutSine, EaseInOutSine,
  EaseInExpo, EaseOutExpo, EaseInOutExpo,
  EaseInCirc, EaseOutCirc, EaseInOutCirc,
  EaseInBack, EaseOutBack, EaseInOutBack,
  EaseInBounce, EaseOutBounce, EaseInOutBounce,
  Spring, EaseInElastic, EaseOutElastic, EaseInOutElastic,
};

// The tweening library's default curve.
inline constexpr Ease kDefaultEase = Ease::EaseOutExpo;

// Maps t in [0, 1] to progress; 0 and 1 map exactly to 0 and 1.
float Evaluate(Ease ease, float t);
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace eng
