/*
 * Reads vectors, colours and template references from scene JSON, and finds the component a
 * reference means. Each reader checks the shape of the value first; a mismatch goes to Fail, which
 * throws, so the code after a check can rely on that shape. Output is assigned only after all
 * parts have been read, so an error leaves the old value.
 */
#include "engine/scene/field_codec.h"

#include "engine/scene/component.h"
#include "engine/scene/reflection.h"

namespace eng {

namespace detail {

std::string Describe(const nlohmann::json& j) {
  std::string s = j.dump();
  // Keeps error messages short: a dump of 61 bytes becomes 57 plus three dots, 60 in all.
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

float ReadFloat(const nlohmann::json& j, const FieldReader& r) {
  if (!j.is_number()) r.Fail("expected a number, got " + Describe(j));
  return j.get<float>();
}

// Returns the first live component that passes the caller's cast test and matches the type name,
// or null.
Component* FindComponentForRef(SceneObject* target, std::string_view typeName, const std::function<bool(Component*)>& fits) {
  if (!target) return nullptr;
  for (auto& c : target->components()) {
    if (c->IsDestroyed() || !fits(c.get())) continue;
    if (typeName.empty()) return c.get();
    const TypeInfo* wanted = TypeRegistry::Get().Find(typeName);
    // IsA lets a reference name a base type and find a derived one. For an unregistered name,
    // wanted is null and only an exact match counts.
    if (c->TypeName() == typeName || (wanted && c->typeInfo() && c->typeInfo()->IsA(*wanted))) return c.get();
  }
  return nullptr;
}

}  // namespace detail

void FieldCodec<Vec2>::Read(const nlohmann::json& j, Vec2& out, FieldReader& r) {
  if (!j.is_array() || j.size() != 2) r.Fail("expected [x, y], got " + detail::Describe(j));
  out = {detail::ReadFloat(j[0], r), detail::ReadFloat(j[1], r)};
}

void FieldCodec<Vec3>::Read(const nlohmann::json& j, Vec3& out, FieldReader& r) {
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) r.Fail("expected [x, y] or [x, y, z], got " + detail::Describe(j));
  out = {detail::ReadFloat(j[0], r), detail::ReadFloat(j[1], r), j.size() == 3 ? detail::ReadFloat(j[2], r) : 0.0f};
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, FieldReader& r) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts opaque for the six-digit form.
      uint8_t ch[4] = {0, 0, 0, 255};
      bool ok = true;
      // Each step reads the two digits after i: "#ff8000" takes i = 0, 2, 4 and gives 255, 128, 0,
      // leaving alpha at 255. Nine characters add i = 6 for alpha.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) ok = false;
        else ch[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
      }
      if (ok) {
        out = Color::FromBytes(ch[0], ch[1], ch[2], ch[3]);
        return;
      }
    }
    r.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + detail::Describe(j));
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) r.Fail("expected [r, g, b] or [r, g, b, a], got " + detail::Describe(j));
  // List values are taken as floats without a range check; a missing alpha is 1.
  out = {detail::ReadFloat(j[0], r), detail::ReadFloat(j[1], r), detail::ReadFloat(j[2], r),
         j.size() == 4 ? detail::ReadFloat(j[3], r) : 1.0f};
}

void FieldCodec<TemplateRef>::Read(const nlohmann::json& j, TemplateRef& out, FieldReader& r) {
  if (j.is_null()) {
    out.path.clear();
    return;
  }
  // The key must be known to exist before it is indexed, because a const JSON object cannot add a
  // missing one.
  if (!j.is_object() || !j.contains("template") || !j["template"].is_string())
    r.Fail("expected {\"template\": \"path\"}, got " + detail::Describe(j));
  out.path = j["template"].get<std::string>();
}

}  // namespace eng
