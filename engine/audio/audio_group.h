#pragma once
// The mixer's output groups. Every sound source sends to one of them; the active mixer
// snapshot sets each group's volume.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/scene/field_codec.h"

namespace eng {

enum class AudioGroup { Music = 0, UI = 1, Game = 2 };
TC_ENUM_NAMES(AudioGroup, {"Music", AudioGroup::Music}, {"UI", AudioGroup::UI}, {"Game", AudioGroup::Game})

inline constexpr size_t kAudioGroupCount = 3;
inline constexpr std::array<AudioGroup, kAudioGroupCount> kAudioGroups = {AudioGroup::Music, AudioGroup::UI, AudioGroup::Game};

std::string_view AudioGroupName(AudioGroup group);
std::optional<AudioGroup> AudioGroupFromName(std::string_view name);

// Group volumes are in decibels: 0 is full volume, kSilentDb and below is silence.
inline constexpr float kSilentDb = -80.0f;
inline constexpr float kMaxGroupDb = 20.0f;
float DbToGain(float db);

}  // namespace eng
