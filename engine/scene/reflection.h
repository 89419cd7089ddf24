#pragma once
// Per-type registries of designer fields and callable methods. A component type registers once,
// in its own .cpp:
//
//   TC_REGISTER_COMPONENT(LevelController) {
//     t.Field("bombs2Sculls", &LevelController::bombs2Sculls)
//      .Method("NextLevelButton", &LevelController::NextLevelButton);
//   }
//
// and derived types name their registered base: TC_REGISTER_COMPONENT_BASE(MonstrController, MovieClipBase).
// The scene loader sets fields by name; buttons, SendMessage and dialogs call methods by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/field_codec.h"

namespace eng {

class Component;

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json&, FieldReader&)> read;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&)> call;                           // no argument
  std::function<void(Component&, const std::string&)> callText;  // one text argument
};

class TypeInfo {
 public:
  TypeInfo(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}
  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  bool creatable() const { return static_cast<bool>(factory_); }
  std::unique_ptr<Component> Create() const;
  // Looks here, then up the registered bases.
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  const TypeInfo* base() const;
  // True for this type and for every type registered as deriving from it.
  bool IsA(const TypeInfo& other) const;
  std::vector<std::string> FieldNames() const;

 private:
  template <class T> friend class TypeBuilder;
  friend class TypeRegistry;
  std::string name_;
  std::type_index type_;
  std::function<std::unique_ptr<Component>()> factory_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::optional<std::type_index> baseType_;
  mutable const TypeInfo* base_ = nullptr;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F, class C>
  TypeBuilder& Field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or one of its bases");
    info_.fields_.push_back({name, [member](Component& c, const nlohmann::json& j, FieldReader& r) {
                               FieldCodec<F>::Read(j, static_cast<T&>(c).*member, r);
                             }});
    return *this;
  }
  // A field with its own reading rule (a derived value, a setter with side effects).
  TypeBuilder& FieldFn(const char* name, std::function<void(T&, const nlohmann::json&, FieldReader&)> fn) {
    info_.fields_.push_back({name, [fn](Component& c, const nlohmann::json& j, FieldReader& r) {
                               fn(static_cast<T&>(c), j, r);
                             }});
    return *this;
  }
  template <class C>
  TypeBuilder& Method(const char* name, void (C::*m)()) {
    info_.methods_.push_back({name, [m](Component& c) { (static_cast<T&>(c).*m)(); }, nullptr});
    return *this;
  }
  template <class C>
  TypeBuilder& Method(const char* name, void (C::*m)(const std::string&)) {
    info_.methods_.push_back({name, [m](Component& c) { (static_cast<T&>(c).*m)(std::string()); },
                              [m](Component& c, const std::string& a) { (static_cast<T&>(c).*m)(a); }});
    return *this;
  }
  template <class C>
  TypeBuilder& Method(const char* name, void (C::*m)(std::string)) {
    info_.methods_.push_back({name, [m](Component& c) { (static_cast<T&>(c).*m)(std::string()); },
                              [m](Component& c, const std::string& a) { (static_cast<T&>(c).*m)(a); }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  std::vector<const TypeInfo*> All() const;

  template <class T>
  static bool Add(const char* name, std::optional<std::type_index> base, void (*describe)(TypeBuilder<T>&)) {
    auto info = std::make_unique<TypeInfo>(name, std::type_index(typeid(T)));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info->factory_ = [] { return std::unique_ptr<Component>(new T()); };
    info->baseType_ = base;
    TypeBuilder<T> builder(*info);
    describe(builder);
    Get().Insert(std::move(info));
    return true;
  }

 private:
  void Insert(std::unique_ptr<TypeInfo> info);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// Calls a registered method by name on every component of the object that has it.
int CallMethod(Component& component, std::string_view method);

}  // namespace eng

#define TC_REGISTER_COMPONENT_IMPL(Type, BaseIndex)                                                     \
  static void TcDescribe_##Type(::eng::TypeBuilder<Type>& t);                                          \
  [[maybe_unused]] static const bool tcRegistered_##Type =                                             \
      ::eng::TypeRegistry::Add<Type>(#Type, BaseIndex, &TcDescribe_##Type);                             \
  static void TcDescribe_##Type([[maybe_unused]] ::eng::TypeBuilder<Type>& t)

#define TC_REGISTER_COMPONENT(Type) TC_REGISTER_COMPONENT_IMPL(Type, std::nullopt)
#define TC_REGISTER_COMPONENT_BASE(Type, Base) TC_REGISTER_COMPONENT_IMPL(Type, std::type_index(typeid(Base)))
