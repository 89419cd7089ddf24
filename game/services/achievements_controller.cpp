/*
 * Loads the achievements table into a controller built on first use and, at each check, reports
 * the rows whose rule holds and which have no mark in the preferences. The mark is written in the
 * service's callback, not at the report, so an unconfirmed report is repeated by a later check.
 * The callback works on copies of the row's strings and fetches the store again, so it needs
 * neither the controller nor the row to be still there.
 */
#include "game/services/achievements_controller.h"

#include <memory>

#include <pugixml.hpp>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/constants.h"
#include "game/services/achievements_rules.h"
#include "game/ui/achievement_banner.h"
#include "platform/analytics.h"
#include "platform/profile.h"
#include "platform/services.h"

namespace game {

namespace {

std::unique_ptr<AchievementsController>& Slot() {
  static std::unique_ptr<AchievementsController> controller;
  return controller;
}

std::string MarkKey(const std::string& id) { return std::string(Constants::ACHIEVEMENT_PREFIX) + id; }

}  // namespace

AchievementsController& AchievementsController::Instance() {
  auto& slot = Slot();
  // The constructor is private, so std::make_unique could not call it.
  if (!slot) slot.reset(new AchievementsController());
  return *slot;
}

// Destroys the controller, so a reference kept from an earlier Instance() dangles after this call.
void AchievementsController::ResetForTests() { Slot().reset(); }

AchievementsController::AchievementsController() {
  eng::Log::Info("Initizlize achievements");
  auto text = eng::Engine::Get().resources().LoadText(kTableResource);
  if (!text) {
    eng::Log::Error("the achievements table ", kTableResource, " is missing: no achievements this run");
    return;
  }
  achievements = ParseTable(*text, kTableResource, platform::Profile::Get().isIPhone);
}

std::vector<VoAchievement> AchievementsController::ParseTable(std::string_view xml, std::string_view file,
                                                               bool iPhone) {
  std::vector<VoAchievement> out;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    eng::Log::Error(file, ": not well-formed XML at byte ", parsed.offset, ": ", parsed.description());
    return out;
  }
  // Counts every element from 1 in document order, faulty ones included, so the number in a log
  // line leads straight to the element.
  int row = 0;
  for (pugi::xpath_node node : doc.select_nodes("//achievement")) {
    ++row;
    pugi::xml_node element = node.node();
    VoAchievement a;
    a.id = element.attribute(iPhone ? "idIos" : "idAndroid").value();
    a.name = element.attribute("name").value();
    a.desc = element.attribute("desc").value();
    for (pugi::xml_attribute attr : element.attributes()) {
      // Everything except the two identifiers goes into the parameters, so the rule's type and
      // numbers are found there, and so are the name and description.
      std::string name = attr.name();
      if (name != "idAndroid" && name != "idIos") a.parameters[name] = attr.value();
    }
    if (a.id.empty()) eng::Log::Error(file, ": achievement ", row, " (\"", a.name, "\") has no identifier");
    if (std::string problem = AchievementRuleProblem(a); !problem.empty())
      eng::Log::Error(file, ": achievement ", row, " (\"", a.name, "\") is never earned: ", problem);
    out.push_back(std::move(a));
  }
  return out;
}

bool AchievementsController::IsMarked(const VoAchievement& a) {
  return eng::Engine::Get().prefs().GetInt(MarkKey(a.id)) == 1;
}

void AchievementsController::CheckAchievements() {
  eng::PreferencesStore& prefs = eng::Engine::Get().prefs();
  platform::GameService& service = platform::Services::gameService();
  for (const VoAchievement& a : achievements) {
    // A row without an identifier could not be told apart by its mark, since MarkKey() would
    // return the bare prefix.
    if (a.id.empty() || IsMarked(a)) continue;
    if (!IsAchievementEarned(a, prefs)) continue;
    // Signed out: nothing now; the next check tries again.
    if (!service.IsSignedIn()) continue;
    service.ReportAchievement(a.id, 100.0, [id = a.id, desc = a.desc, name = a.name, icon = a.Param("icon")](bool ok) {
      if (!ok) return;  // not marked: the next check reports it again
      eng::PreferencesStore& store = eng::Engine::Get().prefs();
      // Two checks made before the service answers both report the achievement; the second
      // confirmation ends here, so the event and the banner come once.
      if (store.GetInt(MarkKey(id)) == 1) return;  // already announced
      store.SetInt(MarkKey(id), 1);
      store.Save();
      platform::Analytics::Get().CustomEvent("Got Achievement", {{"achievement", desc}});
      AchievementBanner::Show(name, icon);
    });
  }
}

}  // namespace game
