#pragma once
// The analytics service: custom events with a name and parameters. The local service appends one
// JSON object a line to analytics.jsonl in the data dir; it can be switched off. Every service
// also keeps the events of this run for the run report.
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

struct AnalyticsEvent {
  std::string name;
  nlohmann::json parameters;  // an object
  double time = 0;            // game time of the event
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  void CustomEvent(std::string_view name, nlohmann::json parameters = nlohmann::json::object());
  // The events of this run, oldest first (the last few thousand).
  const std::deque<AnalyticsEvent>& events() const { return events_; }
  nlohmann::json EventsJson() const;

  // The live service, kept in platform::Services (one that only remembers the events until one
  // is installed).
  static Analytics& Get();
  static void Install(std::unique_ptr<Analytics> service);
  // Drops the live service; the next Get() makes a fresh one (tests only).
  static void ResetForTests();

 protected:
  virtual void Send(const AnalyticsEvent& event) {}

 private:
  std::deque<AnalyticsEvent> events_;
};

class JsonLinesAnalytics final : public Analytics {
 public:
  JsonLinesAnalytics(std::filesystem::path file, bool enabled);
  const std::filesystem::path& file() const { return file_; }
  bool enabled() const { return enabled_; }

 protected:
  void Send(const AnalyticsEvent& event) override;

 private:
  std::filesystem::path file_;
  bool enabled_;
  std::ofstream out_;
  bool failed_ = false;
};

// Remembers events only; tests read events().
class RecordingAnalytics final : public Analytics {};

}  // namespace platform
