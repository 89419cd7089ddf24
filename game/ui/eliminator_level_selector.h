#pragma once
// The eliminator levels' selector: a strip of pages of twenty level buttons each, then a page
// announcing that more levels are coming. It opens on the page of the open level (from the main
// menu) or of the level last chosen, never before the first page or past the last page of levels.
// After the last level it glides on to the coming-soon page by itself, with a fanfare.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/game_state.h"
#include "game/core/screen_links.h"

namespace eng {
class PagedSnapView;
class SoundSource;
}  // namespace eng

namespace game {

class EliminatorLevelSelector : public eng::Component, public EliminatorSelectorStatics {
 public:
  using Sender = eng::SceneObject*;

  static constexpr const char* kPageTag = "EliminatorLevelPage";
  static constexpr int kLevelsOnAPage = 20;

  // ---- Set in the scene -----------------------------------------------------------------------
  eng::Handle<eng::PagedSnapView> _scrollSnapRect;
  eng::Handle<eng::SceneObject> containerWithPages;  // pages are its children tagged kPageTag
  eng::Handle<eng::SoundSource> lsAS;                 // the page-change fanfare

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void InitButtonsHandler(Sender sender);
  void LevelButtonPressed(eng::SceneObject* button);
  // The buttons' binding: the pressed button's name.
  void LevelButtonPressedByName(const std::string& buttonName);
  void BackButtonPressed();

  // The page the strip opens on, among `pages` pages of levels: the page of the open level when
  // opened from the main menu, else the page of the level last chosen; clamped to the pages.
  static int OpeningPage(bool fromMainMenu, int firstOpened, int currentLevelKey, int pages);
  // The state a level's button shows: its stored state, except that a level this build does
  // not ship stays closed.
  static LevelState ShownLevelState(int level);

  int pages() const { return _pages; }
  int firstOpened() const { return _firstOpened; }
  bool canEnterALevel() const { return _canEnterALevel; }
  bool levelStarted() const { return _levelStarted; }

 private:
  eng::SceneObject* _FindButton(const std::string& name) const;
  void _PlayChangingRoomSound();
  void _StartLevelAfterPause();

  bool _isBackingToMainMenu = false;
  bool _levelStarted = false;
  bool _canEnterALevel = false;
  bool _isLoadingLevel = false;
  bool _built = false;
  int _firstOpened = -1;
  int _pages = 0;
};

}  // namespace game
