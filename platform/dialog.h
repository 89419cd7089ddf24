#pragma once
// The two-button question the game may put to the player (the one platform dialog it has: the
// cloud-save question). The answer calls a method of the asking object back by name, through the
// method registry, exactly as a native dialog outside the game would.
#include <string>

#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"

namespace platform {

struct DialogRequest {
  std::string title;
  std::string message;
  std::string yesText;
  std::string noText;
  std::string note;       // a line under the answers saying what each does; may be empty
  std::string yesMethod;  // called on `target` when the player answers yes
  std::string noMethod;   // called on `target` when the player answers no
  eng::Handle<eng::SceneObject> target;
};

// Who shows the question: the in-game panel in the game, a recording double in tests.
class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  // False when the question could not be shown (it then never answers).
  virtual bool Show(const DialogRequest& request) = 0;
};

// Shows the question through the installed presenter; false (with a log line) when there is none.
bool ShowNativeDialog(const DialogRequest& request);

// Delivers an answer: calls the yes or the no method on the target, if the target still exists
// and has such a method (logged otherwise). Returns how many components ran it.
int AnswerDialog(const DialogRequest& request, bool yes);

// Records every question and answers it when told to; for tests.
class RecordingDialogPresenter final : public DialogPresenter {
 public:
  bool Show(const DialogRequest& request) override;
  int shownCount() const { return shown_; }
  bool open() const { return open_; }
  const DialogRequest& last() const { return last_; }
  // Answers the open question; false when none is open.
  bool Answer(bool yes);

 private:
  DialogRequest last_;
  int shown_ = 0;
  bool open_ = false;
};

}  // namespace platform
