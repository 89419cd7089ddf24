/*
 * Finds component types, and their fields and methods, by name at run time. TypeRegistry owns the
 * TypeInfo objects, and searches start at a type and climb through base(), so a derived entry
 * hides a base one of the same name.
 */
#include "engine/scene/reflection.h"

#include "engine/scene/component.h"

namespace eng {

std::unique_ptr<Component> TypeInfo::Create() const { return factory_ ? factory_() : nullptr; }

const TypeInfo* TypeInfo::base() const {
  // Resolved on use rather than at registration, because static initialization order across .cpp
  // files is unspecified and the base may register later. A miss is not cached, so the next call
  // tries again.
  if (!base_ && baseType_) base_ = TypeRegistry::Get().Find(*baseType_);
  return base_;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& f : t->fields_)
      if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& m : t->methods_)
      if (m.name == name) return &m;
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

std::vector<std::string> TypeInfo::FieldNames() const {
  std::vector<std::string> out;
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& f : t->fields_) out.push_back(f.name);
  return out;
}

TypeRegistry& TypeRegistry::Get() {
  // Function-local, so it exists as soon as the first static registration asks for it.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
  TypeInfo* raw = info.get();
  byType_[raw->type()] = raw;
  byName_[raw->name()] = std::move(info);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : byName_) out.push_back(info.get());
  return out;
}

// Gives 1 when the method ran, 0 when the type or the name is unknown.
int CallMethod(Component& component, std::string_view method) {
  const TypeInfo* t = component.typeInfo();
  if (!t) return 0;
  const MethodInfo* m = t->FindMethod(method);
  if (!m) return 0;
  m->call(component);
  return 1;
}

}  // namespace eng
