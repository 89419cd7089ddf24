/*
 * Fetches named whole numbers and hands them to subscribers. A service's FetchConfigs passes a
 * response to Deliver, which posts it to the queue while an engine runs and otherwise goes
 * straight to Complete; that stores it as the last response and calls the subscribers. The live
 * service sits in Services, where Get() puts an empty one if none is installed. Subscribe before
 * fetching, as a completed answer is not repeated for later subscribers.
 */
#include "platform/remote_config.h"

#include <climits>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/bounded_file.h"
#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "engine/scene/engine.h"
#include "platform/atomic_file.h"
#include "platform/services.h"

namespace platform {

namespace {
// Answers with no values: what the game sees before a service is installed.
class NoRemoteConfig final : public RemoteConfig {
 public:
  void FetchConfigs(const ConfigAttributes&, const ConfigAttributes&) override { Deliver({}); }
};

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  eng::BoundedRead read = eng::ReadRegularFile(file, eng::kTableFileLimit);
  // A missing file is an ordinary case here, so only other problems are logged.
  if (!read.bytes && !read.missing) eng::Log::Warn(read.problem);
  return std::move(read.bytes);
}
}  // namespace

int RemoteConfigResponse::GetInt(std::string_view key, int defaultValue) const {
  auto it = values.find(key);
  return it == values.end() ? defaultValue : it->second;
}

int RemoteConfig::SubscribeFetchCompleted(FetchCompleted fn) {
  // Identifiers count up and are not reused, so unsubscribing twice cannot remove someone else.
  int id = nextId_++;
  subscribers_.emplace_back(id, std::move(fn));
  return id;
}

void RemoteConfig::UnsubscribeFetchCompleted(int id) {
  std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
}

void RemoteConfig::Deliver(RemoteConfigResponse response) {
  eng::Engine* engine = eng::Engine::TryGet();
  if (!engine) {
    Complete(response);
    return;
  }
  // The queue dies with this service, and with it an answer still on its way.
  answers_.Post([this, response = std::move(response)] { Complete(response); });
}

void RemoteConfig::Complete(const RemoteConfigResponse& response) {
  // Stored before the calls, so a subscriber that asks for lastResponse() sees this answer.
  last_ = response;
  // Looping over a copy lets a subscriber subscribe or unsubscribe during the call. One removed in
  // this round is still called in it; one added waits for the next.
  auto subscribers = subscribers_;
  for (auto& [id, fn] : subscribers) fn(response);
}

RemoteConfig& RemoteConfig::Get() {
  if (RemoteConfig* live = Services::Find<RemoteConfig>()) return *live;
  Services::Set<RemoteConfig>(std::make_unique<NoRemoteConfig>());
  return *Services::Find<RemoteConfig>();
}

void RemoteConfig::Install(std::unique_ptr<RemoteConfig> service) { Services::Set<RemoteConfig>(std::move(service)); }

void RemoteConfig::ResetForTests() { Services::Set<RemoteConfig>(std::unique_ptr<RemoteConfig>()); }

std::optional<std::map<std::string, int, std::less<>>> ParseConfigValues(std::string_view text, std::string_view file) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    eng::Log::Warn(file, ": not a remote configuration (", e.what(), ")");
    return std::nullopt;
  }
  if (!doc.is_object()) {
    eng::Log::Warn(file, ": a remote configuration must be one JSON object");
    return std::nullopt;
  }
  std::map<std::string, int, std::less<>> values;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const auto& v = it.value();
    // A number written as 2.0 is a floating-point value in the parser and is skipped, as is
    // 3000000000, which does not fit an int.
    if (v.is_number_integer() && v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX) {
      values[it.key()] = static_cast<int>(v.get<int64_t>());
    } else {
      eng::Log::Warn(file, ": \"", it.key(), "\" is not a whole number, skipped");
    }
  }
  return values;
}

LocalRemoteConfig::LocalRemoteConfig(std::filesystem::path dataDir) : dir_(std::move(dataDir)) {}

void LocalRemoteConfig::FetchConfigs(const ConfigAttributes&, const ConfigAttributes&) {
  RemoteConfigResponse response;
  // A missing, unreadable or malformed file falls through to the cached copy, which is rewritten
  // only from values that parsed.
  if (auto text = ReadFile(remoteFile())) {
    if (auto values = ParseConfigValues(*text, remoteFile().string())) {
      response.requestOrigin = ConfigOrigin::Remote;
      response.values = std::move(*values);
      nlohmann::json copy = nlohmann::json::object();
      for (const auto& [k, v] : response.values) copy[k] = v;
      std::string problem;
      // A failed write costs only the copy for later runs; the values are still delivered.
      if (!WriteFileAtomically(cacheFile(), eng::DumpJson(copy, 2) + "\n", &problem))
        eng::Log::Warn("cannot keep a copy of the remote configuration: ", problem);
      Deliver(std::move(response));
      return;
    }
  }
  if (auto text = ReadFile(cacheFile())) {
    if (auto values = ParseConfigValues(*text, cacheFile().string())) {
      response.requestOrigin = ConfigOrigin::Cached;
      response.values = std::move(*values);
      Deliver(std::move(response));
      return;
    }
  }
  // Reached with the response still at its defaults, so subscribers get an answer even when
  // neither file helps.
  Deliver(std::move(response));
}

void ScriptedRemoteConfig::FetchConfigs(const ConfigAttributes&, const ConfigAttributes&) {
  ++fetchCount;
  // Deliver takes its own copy, so changing response afterwards does not alter an answer already
  // queued.
  if (answerAutomatically) Deliver(response);
}

}  // namespace platform
