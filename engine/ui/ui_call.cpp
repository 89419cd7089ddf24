/*
 * Parses a binding from JSON and later sends it as a message. Read checks keys as it meets them
 * and the required ones at the end. InvokeUiCalls looks up the target just before each call, so an
 * object that is gone costs a log line and the remaining calls still run.
 */
#include "engine/ui/ui_call.h"

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"

namespace eng {

void FieldCodec<UiCall>::Read(const nlohmann::json& j, UiCall& out, FieldReader& r) {
  if (!j.is_object()) r.Fail("expected {\"target\": {\"ref\": \"id\"}, \"method\": \"Name\"}, got " + detail::Describe(j));
  // Starts from defaults, so that an optional key absent from the JSON leaves nothing behind from
  // an earlier value.
  out = UiCall{};
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "target") {
      FieldCodec<Handle<SceneObject>>::Read(it.value(), out.target, r);
    } else if (it.key() == "method") {
      if (!it.value().is_string() || it.value().get<std::string>().empty()) r.Fail(".method: expected a method name");
      out.method = it.value().get<std::string>();
    } else if (it.key() == "argument") {
      if (it.value().is_string()) out.argument = it.value().get<std::string>();
      else if (it.value().is_number() || it.value().is_boolean()) out.argument = it.value().dump();
      else r.Fail(".argument: expected a text, a number or true/false");
      // Recorded apart from the text, so that an explicit empty argument still takes precedence
      // over the element's value.
      out.hasArgument = true;
    } else {
      r.Fail("unknown field \"" + it.key() + "\" (known: target, method, argument)");
    }
  }
  if (out.method.empty()) r.Fail("\"method\" is missing");
  if (!j.contains("target")) r.Fail("\"target\" is missing");
}

void InvokeUiCalls(const std::vector<UiCall>& calls, const std::string& owner, const std::string* value) {
  // A call may destroy the element or change its list: work on a copy.
  std::vector<UiCall> copy = calls;
  for (const UiCall& c : copy) {
    SceneObject* target = c.target.Get();
    if (!target) {
      Log::Warn("interface element \"", owner, "\": the target of \"", c.method, "\" no longer exists");
      continue;
    }
    int ran = c.hasArgument ? target->SendMessage(c.method, c.argument)
              : value      ? target->SendMessage(c.method, *value)
                           : target->SendMessage(c.method);
    if (ran == 0) Log::Warn("interface element \"", owner, "\": \"", target->name(), "\" has no method \"", c.method, "\"");
  }
}

}  // namespace eng
