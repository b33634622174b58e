#include "platform/worker.h"

#include <cstdlib>

namespace zorv::platform {

bool HasWorkers() { return false; }

Worker::~Worker() = default;

std::error_code Worker::Start(const WorkerLimits&, const std::function<void(int)>&, Worker&) {
  return std::make_error_code(std::errc::function_not_supported);
}

void Worker::Read(std::chrono::steady_clock::time_point, std::size_t, std::string&, bool& timedOut,
                  bool& tooMuch) {
  timedOut = false;
  tooMuch = false;
}

WorkerStatus Worker::Wait(bool) { return {}; }

void ExitWorker(int code) { std::_Exit(code); }

}  // namespace zorv::platform
