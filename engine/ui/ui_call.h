#pragma once
// A designer's binding of an interface event to a method: {"target": {"ref": "id"}, "method":
// "Name"} and an optional text "argument". The method runs on every component of the target
// object that registered it, as SendMessage does.
#include <string>
#include <vector>

#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"

namespace eng {

class SceneObject;

struct UiCall {
  Handle<SceneObject> target;
  std::string method;
  std::string argument;
  bool hasArgument = false;
};

template <> struct FieldCodec<UiCall> {
  static void Read(const nlohmann::json& j, UiCall& out, FieldReader& r);
};

// Runs the calls in order. `owner` names the element in the log line written for a call whose
// target is gone or has no such method. A call without an argument of its own is given
// `value` (the element's new value as text) when there is one and its method takes a text.
void InvokeUiCalls(const std::vector<UiCall>& calls, const std::string& owner, const std::string* value = nullptr);

}  // namespace eng
