// The hidden challenges: reports against the designer's lists, the survivors list, the first
// monster to die, the press count, and the keys stored when the win panel asks.
#include "game/level/level_fixture.h"

namespace game_testing {
namespace {

using nlohmann::json;

// With no "component" key the reference means the object itself, which is what the controller's
// lists hold.
json Ref(const char* id) { return {{"ref", id}}; }

class SpecialConditions : public LevelTest {
 protected:
  // A level with three plain objects a, b, c and the monsters "green (1)" and "green (2)".
  void Load(json fields) {
    // The fields come by value, so the two keys are added to a copy. They are set on each load and
    // override a test's own, so Met can rely on the names CP_KEY and PC_KEY.
    LevelOptions o;
    o.monsters = 2;
    fields["achievementKeyCP"] = "CP_KEY";
    fields["achievementKeyPC"] = "PC_KEY";
    o.levelFields = fields;
    // Id and name are the same letter: Ref finds the object by id within the scene, Obj by name at
    // run time.
    o.extraObjects = json::array({{{"id", "a"}, {"name", "a"}}, {{"id", "b"}, {"name", "b"}}, {{"id", "c"}, {"name", "c"}}});
    LoadLevel(o);
  }
  eng::SceneObject* Obj(const char* name) { return eng::FindObject(name); }
  bool Met(const char* key) { return prefs().GetInt(key) == 1; }
};

// The cases sit on both sides of the limit: 0 of 0 and 2 of 2 are met, 3 of 2 is not.
TEST_F(SpecialConditions, ThePressCountConditionAllowsUpToItsCount) {
  struct Case {
    int allowed, drops;
    bool met;
  };
  for (Case c : {Case{0, 0, true}, Case{2, 2, true}, Case{2, 3, false}}) {
    // Stored keys outlast a reload. The 1 from the second case would otherwise make the third look
    // met.
    prefs().DeleteKey("PC_KEY");
    Load({{"isPCEnable", true}, {"countForAchievmentPC", c.allowed}});
    for (int i = 0; i < c.drops; ++i) level()->ReportPressDropPC();
    level()->CheckSpecialAchievements();
    EXPECT_EQ(Met("PC_KEY"), c.met) << c.allowed << " allowed, " << c.drops << " drops";
  }
}

TEST_F(SpecialConditions, ActionAndDyingReportsSetAndClearTheProperty) {
  Load({{"isCPEnable", true}, {"actionObjectCPTrue", {Ref("a"), Ref("c")}}, {"actionObjectCPFalse", {Ref("c")}},
        {"dyingObjectCPTrue", {Ref("b")}}});
  // The object c is in the setting and the clearing list, so one report does both and ends at
  // false. Then a sets the property, c clears it again and b, through its dying list, sets it for
  // the final check.
  level()->ReportActionCP(Obj("c"));
  EXPECT_FALSE(level()->propertyCP) << "in both lists: the clearing list comes second";
  level()->ReportActionCP(Obj("a"));
  EXPECT_TRUE(level()->propertyCP);
  level()->ReportActionCP(Obj("c"));
  EXPECT_FALSE(level()->propertyCP);
  level()->ReportDyingCP(Obj("b"));
  EXPECT_TRUE(level()->propertyCP);
  level()->CheckSpecialAchievements();
  EXPECT_TRUE(Met("CP_KEY"));
}

TEST_F(SpecialConditions, OneBrokenSurvivorFailsTheListButTheRightFirstDeathStillMeetsIt) {
  // The property starts out true, so the false after the check below shows that the broken list
  // itself cleared it.
  Load({{"isCPEnable", true}, {"propertyCP", true}, {"liveAfterCompleteObjectCPTrue", {Ref("a"), Ref("b")}},
        {"nameMonsterToCheck", "green (2)"}});
  level()->ReportDyingCP(Obj("b"));
  EXPECT_FALSE(level()->liveAfterCompleteObjectCPTrue[1]) << "a broken survivor's entry is emptied";
  level()->CheckSpecialAchievements();
  EXPECT_FALSE(level()->propertyCP);
  EXPECT_FALSE(Met("CP_KEY"));

  // Index 1 is "green (2)", the name to check. The second death must not overwrite the first one's
  // name.
  Monsters()[1]->Die();  // "green (2)" dies first
  Monsters()[0]->Die();
  EXPECT_EQ(level()->_monsterWhoDeadFirst, "green (2)");
  level()->CheckSpecialAchievements();
  EXPECT_TRUE(Met("CP_KEY"));
}

// The property is never set here, and the report on c would clear it; the intact list alone has to
// meet the condition.
TEST_F(SpecialConditions, AllSurvivorsStandingMeetTheConditionWhateverTheReports) {
  Load({{"isCPEnable", true}, {"liveAfterCompleteObjectCPTrue", {Ref("a"), Ref("b")}}, {"actionObjectCPFalse", {Ref("c")}}});
  level()->ReportActionCP(Obj("c"));
  level()->CheckSpecialAchievements();
  EXPECT_TRUE(Met("CP_KEY"));
}

TEST_F(SpecialConditions, AWrongFirstDeathOrASwitchedOffConditionStoresNothing) {
  Load({{"isCPEnable", true}, {"nameMonsterToCheck", "green (2)"}});
  Monsters()[0]->Die();
  Monsters()[1]->Die();
  level()->CheckSpecialAchievements();
  EXPECT_FALSE(Met("CP_KEY"));
  // The first half stored nothing, so the key needs no deleting. This time the property is true,
  // leaving the switch as the only reason for storing nothing.
  Load({{"isCPEnable", false}, {"propertyCP", true}});
  level()->CheckSpecialAchievements();
  EXPECT_FALSE(Met("CP_KEY"));
}

}  // namespace
}  // namespace game_testing
