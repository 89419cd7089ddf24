#pragma once
// The merge of a cloud copy of the save dictionary into this machine's store: progress takes the
// better of the two values of every key and never goes down, the three settings are taken as
// the cloud has them when the player has not changed them here since the last merge.
// Nothing here talks to the platform; the root's cloud code and the tools run the same steps.
#include <string_view>
#include <vector>

#include "engine/storage/preferences_store.h"
#include "game/progress/save_dictionary.h"

namespace game {

// Decodes a cloud text and keeps only the pieces the game synchronises, with values in their
// key's range. The first few pieces left out get a log line each and the rest one line with their
// count (all are listed in `skipped` when given). A text larger than a saved game may be is
// refused whole, with one log line.
SaveDictionary ReadCloudText(std::string_view text, std::vector<SaveDictionaryProblem>* skipped = nullptr);

// Whether the cloud holds something this store does not: one of its keys missing here or holding
// another value. An empty cloud never differs.
bool CloudDiffersFromStore(const SaveDictionary& cloud, const eng::PreferencesStore& store);

// Every cloud key but the three settings whose value is higher than the local one (or which is
// missing here) is written to the store and the dictionary. Returns how many were written.
int TakeHigherCloudValues(const SaveDictionary& cloud, eng::PreferencesStore& store, SaveDictionary& local);

// One setting taken as the cloud has it, when the cloud has it. Returns whether it was there.
bool TakeCloudSetting(std::string_view key, const SaveDictionary& cloud, eng::PreferencesStore& store,
                      SaveDictionary& local);

}  // namespace game
