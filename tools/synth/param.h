#pragma once
// A value that may change over time: a number, or points [[t, v], ...] joined by straight lines
// (or, for frequencies, by even musical steps). Frequencies may also be note names ("A4").
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools::synth {

struct Param {
  std::vector<std::pair<double, double>> points{{0.0, 0.0}};
  bool exponential = false;

  static Param Constant(double v) {
    Param p;
    p.points = {{0.0, v}};
    return p;
  }
  bool constant() const { return points.size() == 1; }
  double At(double t) const;
  double Max() const;
  double Min() const;
  double EndTime() const { return points.back().first; }
};

// Reads a param. `exponential` joins points geometrically (frequencies); `notes` accepts note
// names. Returns false with `error` set.
bool ParseParam(const nlohmann::json& v, bool exponential, bool notes, Param& out, std::string& error);

}  // namespace tools::synth
