/*
 * Implements the process-wide Host and the ArkApi free functions that route the plugin's imports
 * to it. Reset rebuilds the host: registries and hooks emptied, the log folder created, a file
 * sink and a recording sink made, a logger built over them, then host formatters installed.
 * CloseLogs drops all of them.
 */
#include "sim/host/host.h"

#include <filesystem>

#include "sim/game/game.h"

namespace sim {

TArray<AActor*> ApiUtils::GetAllActorsInRange(FVector location, float radius,
                                              EServerOctreeGroup::Type group) {
  return Game::Get().ActorsInRange(location, radius, static_cast<std::int32_t>(group));
}

Host& Host::Get() {
  // Function-local static, built on the first Get.
  static Host host;
  return host;
}

void Host::Reset(const std::string& server_dir) {
  commands_.Clear();
  hooks_.Clear();
  journal_.clear();
  current_dir_ = server_dir;
  const std::filesystem::path logs = std::filesystem::path(server_dir) / "ArkApi" / "logs";
  // The throwing overload: a folder that cannot be created raises std::filesystem_error.
  std::filesystem::create_directories(logs);
  sinks_.clear();
  sinks_.push_back(std::make_shared<HostSink<FileSink>>((logs / "ArkApi.log").string()));
  recording_ = std::make_shared<HostSink<RecordingSink>>();
  sinks_.push_back(recording_);
  // The logger copies the sink pointers, so sinks a plugin adds later through GetLogSinks never
  // receive Note lines.
  logger_ = std::make_shared<spdlog::logger>("ArkApi", sinks_.begin(), sinks_.end());
  // Note logs at warn, so each of its lines is flushed to the file at once.
  logger_->flush_on(spdlog::level::info);
  ResetSinkFormatters();
}

void Host::CloseLogs() {
  logger_.reset();
  recording_.reset();
  sinks_.clear();
}

void Host::Note(const std::string& line) {
  // Does nothing before the first Reset or after CloseLogs.
  if (logger_) logger_->warn(line);
}

void Host::ResetSinkFormatters() {
  for (auto& sink : sinks_) {
    if (auto* own = dynamic_cast<HostFormattedSink*>(sink.get())) {
      own->UseHostFormatter(kHostPattern);
    } else {
      // A sink that is not a HostSink only gets the pattern and is not tracked.
      sink->set_pattern(kHostPattern);
    }
  }
}

void Host::AbandonPluginFormatters() {
  for (auto& sink : sinks_) {
    if (auto* own = dynamic_cast<HostFormattedSink*>(sink.get())) {
      own->AbandonForeignFormatter(kHostPattern);
    }
  }
}

}  // namespace sim

namespace ArkApi {

ICommands& GetCommands() { return sim::Host::Get().commands(); }
IHooks& GetHooks() { return sim::Host::Get().hooks(); }
IApiUtils& GetApiUtils() { return sim::Host::Get().api_utils(); }
std::vector<spdlog::sink_ptr>& GetLogSinks() { return sim::Host::Get().sinks(); }

namespace Tools {
std::string GetCurrentDir() { return sim::Host::Get().current_dir(); }
}  // namespace Tools

}  // namespace ArkApi
