/*
 * Turns layer names into bit masks and back through the running engine's project, and reads masks
 * from scene JSON. Without an engine the lookups give an empty mask, -1 or an empty name.
 */
#include "engine/base/log.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {
uint32_t MaskOf(std::string_view name, const ProjectSettings& project) {
  int i = project.LayerIndex(name);
  // A negative index must not reach the shift, so it adds no bits; layers 0 and 3 together give 1
  // | 8 = 9.
  return i >= 0 ? (1u << i) : 0u;
}
}  // namespace

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  Engine* e = Engine::TryGet();
  if (!e) return {};
  uint32_t bits = 0;
  for (auto n : names) bits |= MaskOf(n, e->project());
  return LayerMask(bits);
}

LayerMask LayerMask::GetMask(const std::vector<std::string>& names) {
  Engine* e = Engine::TryGet();
  if (!e) return {};
  uint32_t bits = 0;
  for (const auto& n : names) bits |= MaskOf(n, e->project());
  return LayerMask(bits);
}

int LayerMask::NameToLayer(std::string_view name) {
  Engine* e = Engine::TryGet();
  return e ? e->project().LayerIndex(name) : -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  Engine* e = Engine::TryGet();
  return e ? e->project().LayerName(layer) : std::string_view();
}

void FieldCodec<LayerMask>::Read(const nlohmann::json& j, LayerMask& out, FieldReader& r) {
  if (j.is_number_integer()) {
    // Going through int64_t lets negative numbers in: -1 wraps to all 32 bits, the same as
    // Everything().
    out = LayerMask(static_cast<uint32_t>(j.get<int64_t>()));
    return;
  }
  if (!j.is_array()) r.Fail("expected a list of layer names or a number, got " + detail::Describe(j));
  uint32_t bits = 0;
  for (const auto& n : j) {
    if (!n.is_string()) r.Fail("expected a layer name, got " + detail::Describe(n));
    int layer = LayerMask::NameToLayer(n.get<std::string>());
    if (layer < 0) r.Fail("unknown layer \"" + n.get<std::string>() + "\"");
    bits |= 1u << layer;
  }
  // Assigned only once the whole list is read; an empty list gives an empty mask.
  out = LayerMask(bits);
}

}  // namespace eng
