/*
 * Forwards a component's requests to the engine's world, scheduler and routine runner, passing the
 * component itself as owner so that its calls and routines can be found and cancelled together.
 * New work is ignored once the component is destroyed, while cancelling and stopping are always
 * passed on.
 */
#include "engine/scene/component.h"

#include <typeinfo>

#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"

namespace eng {

Component::~Component() = default;

std::string_view Component::TypeName() const {
  if (type_) return type_->name();
  return typeid(*this).name();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Outside a live, active object only the flag changes, and no lifecycle work is asked of the
  // world.
  if (!owner_ || !owner_->live_ || !owner_->activeInHierarchy() || IsDestroyed()) return;
  World& w = Engine::Get().world();
  if (enabled) {
    // Awakening comes before enabling, as a component that was disabled until now may not have
    // been awoken.
    w.AwakenComponent(*this);
    w.EnableComponent(*this);
  } else {
    w.DisableComponent(*this);
  }
}

void Component::Invoke(std::string name, float delay, std::function<void()> fn, TimeMode mode) {
  if (IsDestroyed()) return;
  // The zero period makes this a single call.
  Engine::Get().scheduler().Schedule(this, std::move(name), delay, 0, mode, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float first, float period, std::function<void()> fn, TimeMode mode) {
  if (IsDestroyed()) return;
  // A period of zero would fire every frame forever; it is read as "once".
  Engine::Get().scheduler().Schedule(this, std::move(name), first, period, mode, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) { Engine::Get().scheduler().Cancel(this, name); }
void Component::CancelInvoke() { Engine::Get().scheduler().CancelAll(this); }
bool Component::IsInvoking(std::string_view name) const { return Engine::Get().scheduler().IsPending(this, name); }
bool Component::IsInvoking() const { return Engine::Get().scheduler().IsPendingAny(this); }

RoutineHandle Component::StartRoutine(Routine routine) {
  // The routine is dropped unstarted and the caller gets a default handle.
  if (IsDestroyed()) return {};
  return Engine::Get().routines().Start(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { Engine::Get().routines().Stop(handle); }
void Component::StopAllRoutines() { Engine::Get().routines().StopAll(this); }

}  // namespace eng
