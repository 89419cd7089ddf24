#pragma once
// The remote configuration service: a fetch that completes, on the main thread, with the values
// and where they came from. The local service reads remote-config.json from the data dir (origin
// remote) and keeps a copy of it; without the file it answers with the copy of an earlier run
// (cached), and without either with no values (default).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/answer_queue.h"

namespace platform {

enum class ConfigOrigin { Default = 0, Cached = 1, Remote = 2 };

struct RemoteConfigResponse {
  ConfigOrigin requestOrigin = ConfigOrigin::Default;
  std::map<std::string, int, std::less<>> values;
  // The value under `key`, or `defaultValue` when the configuration lacks it.
  int GetInt(std::string_view key, int defaultValue) const;
};

// Attributes sent with a fetch (the game sends empty ones).
using ConfigAttributes = std::map<std::string, std::string, std::less<>>;

class RemoteConfig {
 public:
  using FetchCompleted = std::function<void(const RemoteConfigResponse&)>;
  virtual ~RemoteConfig() = default;

  // Subscribes to the fetch-completed event; returns an id for Unsubscribe.
  int SubscribeFetchCompleted(FetchCompleted fn);
  void UnsubscribeFetchCompleted(int id);
  // Asks for the configuration; the answer arrives through the event a frame later.
  virtual void FetchConfigs(const ConfigAttributes& userAttributes, const ConfigAttributes& appAttributes) = 0;
  // The last completed fetch, if any.
  const std::optional<RemoteConfigResponse>& lastResponse() const { return last_; }

  // The live service, kept in platform::Services (one with no values until one is installed).
  static RemoteConfig& Get();
  static void Install(std::unique_ptr<RemoteConfig> service);
  // Drops the live service; the next Get() makes a fresh one (tests only).
  static void ResetForTests();

 protected:
  // Delivers the answer to every subscriber on the main thread: at the next frame when an
  // engine runs, at once otherwise.
  void Deliver(RemoteConfigResponse response);

 private:
  void Complete(const RemoteConfigResponse& response);
  std::vector<std::pair<int, FetchCompleted>> subscribers_;
  int nextId_ = 1;
  std::optional<RemoteConfigResponse> last_;
  AnswerQueue answers_;
};

// Reads <dir>/remote-config.json: one JSON object of whole numbers. Entries that are not whole
// 32-bit numbers are skipped with a log line.
class LocalRemoteConfig final : public RemoteConfig {
 public:
  explicit LocalRemoteConfig(std::filesystem::path dataDir);
  void FetchConfigs(const ConfigAttributes& userAttributes, const ConfigAttributes& appAttributes) override;
  std::filesystem::path remoteFile() const { return dir_ / "remote-config.json"; }
  std::filesystem::path cacheFile() const { return dir_ / "remote-config.cache.json"; }

 private:
  std::filesystem::path dir_;
};

// Answers every fetch with the response set in the test.
class ScriptedRemoteConfig final : public RemoteConfig {
 public:
  RemoteConfigResponse response;
  // False: fetches wait until the test calls CompleteFetch().
  bool answerAutomatically = true;
  int fetchCount = 0;
  void FetchConfigs(const ConfigAttributes& userAttributes, const ConfigAttributes& appAttributes) override;
  void CompleteFetch() { Deliver(response); }
};

// Reads a configuration document; problems are logged with `file`.
std::optional<std::map<std::string, int, std::less<>>> ParseConfigValues(std::string_view text, std::string_view file);

}  // namespace platform
