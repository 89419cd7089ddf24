/*
 * Stamps custom events with the game time, keeps them in a bounded list and hands each one to the
 * live service's Send. The JSON-lines service opens its file on the first event it has to write
 * and then appends to it.
 */
#include "platform/analytics.h"

#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "engine/scene/engine.h"
#include "platform/services.h"

namespace platform {

namespace {
constexpr size_t kKeptEvents = 5000;

}  // namespace

void Analytics::CustomEvent(std::string_view name, nlohmann::json parameters) {
  if (!parameters.is_object()) parameters = nlohmann::json::object();
  AnalyticsEvent event{std::string(name), std::move(parameters), 0};
  // Without a running engine the time stays 0.
  if (eng::Engine* e = eng::Engine::TryGet()) event.time = e->time().time;
  events_.push_back(event);
  // Event 5001 pushes out the oldest; the new one stays at the back for Send.
  if (events_.size() > kKeptEvents) events_.pop_front();
  Send(events_.back());
}

nlohmann::json Analytics::EventsJson() const {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& e : events_) out.push_back({{"name", e.name}, {"parameters", e.parameters}, {"time", e.time}});
  return out;
}

Analytics& Analytics::Get() {
  if (Analytics* live = Services::Find<Analytics>()) return *live;
  Services::Set<Analytics>(std::make_unique<RecordingAnalytics>());
  return *Services::Find<Analytics>();
}

void Analytics::Install(std::unique_ptr<Analytics> service) { Services::Set<Analytics>(std::move(service)); }

void Analytics::ResetForTests() { Services::Set<Analytics>(std::unique_ptr<Analytics>()); }

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, bool enabled)
    : file_(std::move(file)), enabled_(enabled) {}

void JsonLinesAnalytics::Send(const AnalyticsEvent& event) {
  // After one failed open nothing is tried again, so the warning appears once.
  if (!enabled_ || failed_) return;
  if (!out_.is_open()) {
    // A folder error is not checked here: the open below then fails and reports it.
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    out_.open(file_, std::ios::app | std::ios::binary);
    if (!out_) {
      failed_ = true;
      eng::Log::Warn("analytics: cannot write ", file_.string(), "; events are not kept");
      return;
    }
  }
  nlohmann::json line = {{"event", event.name}, {"parameters", event.parameters}, {"time", event.time}};
  out_ << eng::DumpJson(line) << '\n';
  // Flushed line by line, so events already written outlive a later crash of the game.
  out_.flush();
}

}  // namespace platform
