/*
 * Evaluates values that change over time and reads them from JSON. ParseParam builds the list of
 * points with times that do not go backwards; At searches by that order, and At, Max and Min need
 * at least one point.
 */
#include "tools/synth/param.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/dsp.h"

namespace tools::synth {

double Param::At(double t) const {
  if (points.size() == 1 || t <= points.front().first) return points.front().second;
  if (t >= points.back().first) return points.back().second;
  // Finds the first point later than `t`. The returns above guarantee a neighbour on both sides.
  // Where two mid-curve points share a time, the second counts from that moment, which gives a
  // clean jump.
  auto it = std::upper_bound(points.begin(), points.end(), t,
                             [](double v, const std::pair<double, double>& p) { return v < p.first; });
  const auto& b = *it;
  const auto& a = *(it - 1);
  double span = b.first - a.first;
  double u = span > 0 ? (t - a.first) / span : 1.0;
  if (exponential && a.second > 0 && b.second > 0) return a.second * std::pow(b.second / a.second, u);
  return a.second + (b.second - a.second) * u;
}

// Looking at the points is enough, as both ways of joining stay between their two ends.
double Param::Max() const {
  double m = points.front().second;
  for (const auto& p : points) m = std::max(m, p.second);
  return m;
}

double Param::Min() const {
  double m = points.front().second;
  for (const auto& p : points) m = std::min(m, p.second);
  return m;
}

namespace {
bool ReadValue(const nlohmann::json& v, bool notes, double& out, std::string& error) {
  if (v.is_number()) {
    out = v.get<double>();
    return true;
  }
  if (notes && v.is_string()) {
    if (auto n = NoteNumber(v.get<std::string>())) {
      out = MidiToHz(*n);
      return true;
    }
    error = "unknown note " + v.dump();
    return false;
  }
  error = std::string("expected a number") + (notes ? " or a note name" : "") + ", got " + v.dump();
  return false;
}
}  // namespace

// A plain number becomes a single point at time 0. `out` is reset first, so on failure it may hold
// part of a curve.
bool ParseParam(const nlohmann::json& v, bool exponential, bool notes, Param& out, std::string& error) {
  out = Param{};
  out.exponential = exponential;
  if (!v.is_array()) {
    double x = 0;
    if (!ReadValue(v, notes, x, error)) return false;
    out.points = {{0.0, x}};
    return true;
  }
  if (v.empty()) {
    error = "a curve needs at least one [time, value] point";
    return false;
  }
  out.points.clear();
  for (const auto& p : v) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number()) {
      error = "a curve point is [time, value], got " + p.dump();
      return false;
    }
    double t = p[0].get<double>(), x = 0;
    if (!ReadValue(p[1], notes, x, error)) return false;
    if (!out.points.empty() && t < out.points.back().first) {
      error = "curve times must not go backwards";
      return false;
    }
    out.points.push_back({t, x});
  }
  return true;
}

}  // namespace tools::synth
