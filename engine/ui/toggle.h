#pragma once
// A toggle: a click flips isOn; its checkmark graphic is shown exactly while it is on. A change
// of value (from a click or from code) runs the designer's onValueChanged calls and the
// listeners; setting the value it already has changes nothing and calls nobody.
#include <functional>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_element.h"

namespace eng {

class Toggle : public Selectable {
 public:
  bool isOn = true;
  Handle<Graphic> graphic;  // the checkmark
  std::vector<UiCall> onValueChanged;

  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  int AddListener(std::function<void(bool)> listener);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }

  const char* elementKind() const override { return "toggle"; }
  void OnPointerClick(const PointerEventData&) override;
  void RefreshVisuals() override;
  void Start() override { RefreshVisuals(); }

 private:
  std::vector<std::pair<int, std::function<void(bool)>>> listeners_;
  int nextId_ = 1;
};

}  // namespace eng
