#pragma once
// How a designer field is read from scene JSON. Built in: bool, int, float, double, text,
// Vec2/Vec3 ([x, y(, z)]), Color ([r, g, b(, a)] floats or "#rrggbb(aa)"), enums (by name or
// number), lists, plain structs with a static Reflect, handles to objects and components
// ({"ref": "id"}, {"ref": "id/child", "component": "Type"}) and templates ({"template": "path"}).
// Media types (sprites, sound clips, fonts) add their own specialisations beside their types.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"
#include "engine/scene/handle.h"

namespace eng {

class SceneObject;
class Component;
class Resources;

// A content error: the loader adds the file and the object path in front of the message.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FieldReader {
 public:
  virtual ~FieldReader() = default;
  [[noreturn]] void Fail(const std::string& message) const { throw FieldError(message); }
  // References are resolved once the whole scene or template is built. The callback gets the
  // referenced object and returns an error text, or an empty text when all is well.
  using RefAssign = std::function<std::string(SceneObject*)>;
  virtual void DeferRef(const nlohmann::json& ref, RefAssign assign) = 0;
  // The template this field's object came from, so that template paths can be relative to it.
  virtual std::string_view CurrentFile() const = 0;
};

template <class T, class Enable = void>
struct FieldCodec;

template <class E>
struct EnumEntry {
  std::string_view name;
  E value;
};

// Names of an enum's values are found through an ADL function beside the enum:
//   TC_ENUM_NAMES(LevelState, {"CLOSED", LevelState::CLOSED}, ...)
#define TC_ENUM_NAMES(E, ...)                                                   \
  inline std::span<const ::eng::EnumEntry<E>> TcEnumEntries(E*) {                \
    static const ::eng::EnumEntry<E> entries[] = {__VA_ARGS__};                  \
    return entries;                                                              \
  }

namespace detail {
template <class E>
concept HasEnumNames = requires(E* e) { TcEnumEntries(e); };
template <class T>
concept HasReflect = requires { &T::Reflect; };
template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type { using Target = T; };
std::string Describe(const nlohmann::json& j);
float ReadFloat(const nlohmann::json& j, const FieldReader& r);
// Finds a component of the object by registered type name (or any, when empty) that casts to T.
Component* FindComponentForRef(SceneObject* target, std::string_view typeName, const std::function<bool(Component*)>& fits);
}  // namespace detail

template <> struct FieldCodec<bool> {
  static void Read(const nlohmann::json& j, bool& out, FieldReader& r) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) out = j.get<int64_t>() != 0;
    else r.Fail("expected true or false, got " + detail::Describe(j));
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const nlohmann::json& j, T& out, FieldReader& r) {
    if (j.is_number_integer()) {
      auto v = j.get<int64_t>();
      if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) || v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        r.Fail("number out of range: " + detail::Describe(j));
      out = static_cast<T>(v);
    } else if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<int64_t>(j.get<double>()))) {
      out = static_cast<T>(j.get<double>());
    } else {
      r.Fail("expected a whole number, got " + detail::Describe(j));
    }
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const nlohmann::json& j, T& out, FieldReader& r) { out = static_cast<T>(detail::ReadFloat(j, r)); }
};

template <> struct FieldCodec<std::string> {
  static void Read(const nlohmann::json& j, std::string& out, FieldReader& r) {
    if (!j.is_string()) r.Fail("expected a text, got " + detail::Describe(j));
    out = j.get<std::string>();
  }
};

template <> struct FieldCodec<Vec2> {
  static void Read(const nlohmann::json& j, Vec2& out, FieldReader& r);
};
template <> struct FieldCodec<Vec3> {
  static void Read(const nlohmann::json& j, Vec3& out, FieldReader& r);
};
template <> struct FieldCodec<Color> {
  static void Read(const nlohmann::json& j, Color& out, FieldReader& r);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const nlohmann::json& j, E& out, FieldReader& r) {
    if (j.is_number_integer()) {
      out = static_cast<E>(j.get<int64_t>());
      return;
    }
    if constexpr (detail::HasEnumNames<E>) {
      if (j.is_string()) {
        auto name = j.get<std::string>();
        for (const auto& e : TcEnumEntries(static_cast<E*>(nullptr)))
          if (e.name == name) {
            out = e.value;
            return;
          }
        std::string known;
        for (const auto& e : TcEnumEntries(static_cast<E*>(nullptr))) known += (known.empty() ? "" : ", ") + std::string(e.name);
        r.Fail("unknown value \"" + name + "\" (known: " + known + ")");
      }
    }
    r.Fail("expected an enum name or number, got " + detail::Describe(j));
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r) {
    if (!j.is_array()) r.Fail("expected a list, got " + detail::Describe(j));
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        if constexpr (std::is_same_v<T, bool>) {
          // A list of flags packs its bits: each is read into a plain bool first.
          bool flag = false;
          FieldCodec<bool>::Read(j[i], flag, r);
          out[i] = flag;
        } else {
          FieldCodec<T>::Read(j[i], out[i], r);
        }
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
};

// Plain records with `static void Reflect(eng::StructBuilder<T>&)`.
template <class T>
class StructBuilder {
 public:
  template <class F>
  StructBuilder& Field(const char* name, F T::*member) {
    fields.push_back({name, [member](T& obj, const nlohmann::json& j, FieldReader& r) {
                        FieldCodec<F>::Read(j, obj.*member, r);
                      }});
    return *this;
  }
  struct Entry {
    std::string name;
    std::function<void(T&, const nlohmann::json&, FieldReader&)> read;
  };
  std::vector<Entry> fields;
};

template <class T>
struct FieldCodec<T, std::enable_if_t<detail::HasReflect<T>>> {
  static void Read(const nlohmann::json& j, T& out, FieldReader& r) {
    static const StructBuilder<T> fields = [] {
      StructBuilder<T> b;
      T::Reflect(b);
      return b;
    }();
    if (!j.is_object()) r.Fail("expected an object, got " + detail::Describe(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool found = false;
      for (const auto& f : fields.fields)
        if (f.name == it.key()) {
          try {
            f.read(out, it.value(), r);
          } catch (const FieldError& e) {
            throw FieldError("." + it.key() + ": " + e.what());
          }
          found = true;
          break;
        }
      if (!found) r.Fail("unknown field \"" + it.key() + "\"");
    }
  }
};

template <class T>
struct FieldCodec<Handle<T>> {
  static void Read(const nlohmann::json& j, Handle<T>& out, FieldReader& r) {
    if (j.is_null()) {
      out.Reset();
      return;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
      r.Fail("expected a reference {\"ref\": \"id\"}, got " + detail::Describe(j));
    std::string typeName = j.value("component", std::string());
    Handle<T>* slot = &out;
    r.DeferRef(j, [slot, typeName](SceneObject* target) -> std::string {
      if constexpr (std::is_same_v<T, SceneObject>) {
        *slot = Handle<SceneObject>(target);
        return {};
      } else {
        Component* c = detail::FindComponentForRef(target, typeName, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
        if (!c) return "the referenced object has no component " + (typeName.empty() ? std::string("of the wanted type") : typeName);
        *slot = Handle<T>(dynamic_cast<T*>(c));
        return {};
      }
    });
  }
};

// An object template named by its path under templates/ ("monsters/green").
struct TemplateRef {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const TemplateRef&) const = default;
};
template <> struct FieldCodec<TemplateRef> {
  static void Read(const nlohmann::json& j, TemplateRef& out, FieldReader& r);
};

}  // namespace eng
