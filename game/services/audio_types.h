/*
 * Defines the entries of the music and interface sound lists, each pairing an enum value with a
 * shared clip, and registers names for the enum values and fields.
 */
#pragma once
// What the audio director plays: music per kind of screen, and interface sounds.
#include <memory>

#include "engine/scene/field_codec.h"

namespace eng {
// The entries hold only a shared pointer to the clip, so a forward declaration is enough here.
class SoundClip;
}

namespace game {

enum class MusicType { MainMenu = 0, CommonLevel = 1, BossLevel = 2 };
TC_ENUM_NAMES(MusicType, {"MainMenu", MusicType::MainMenu}, {"CommonLevel", MusicType::CommonLevel},
              {"BossLevel", MusicType::BossLevel})

enum class UISoundType { ButtonClick = 0 };
TC_ENUM_NAMES(UISoundType, {"ButtonClick", UISoundType::ButtonClick})

struct MusicAudioClip {
  MusicType name = MusicType::MainMenu;
  std::shared_ptr<eng::SoundClip> audioClip;
  static void Reflect(eng::StructBuilder<MusicAudioClip>& b);
};

struct UIAudioClip {
  UISoundType name = UISoundType::ButtonClick;
  std::shared_ptr<eng::SoundClip> audioClip;
  static void Reflect(eng::StructBuilder<UIAudioClip>& b);
};

}  // namespace game
