#pragma once
// A button: a click (press and release over the same button) runs the designer's onClick
// calls, then the listeners added in code. A button that is not interactable takes presses
// without acting on them and shows its disabled tint.
#include <functional>
#include <vector>

#include "engine/ui/ui_call.h"
#include "engine/ui/ui_element.h"

namespace eng {

class Button : public Selectable {
 public:
  std::vector<UiCall> onClick;
  // Return or Space presses it when it is on the frontmost canvas and no other button there has
  // the keys' focus (the "next" of a result, the "yes" of a question).
  bool isDefault = false;

  // Returns an id for RemoveListener.
  int AddListener(std::function<void()> listener);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  // Acts as a click would; nothing happens when the button is not interactable.
  void Click();

  const char* elementKind() const override { return "button"; }
  void OnPointerClick(const PointerEventData&) override { Click(); }

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextId_ = 1;
};

}  // namespace eng
