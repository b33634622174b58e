#include "format/jsonutil/isolated_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/streams.h"
#include "platform/worker.h"
#include "support/localize/localize.h"

namespace zorv::format::jsonutil {
namespace {

EngineBudget& budget() {
  static EngineBudget b;
  return b;
}

// The rendering's budget in force: what is left of it.
struct RenderingTime {
  bool active = false;
  int seconds = 0;                    // the whole budget, for the message
  std::chrono::milliseconds left{0};  // counted down by each evaluation
};

RenderingTime& renderingTime() {
  static RenderingTime t;
  return t;
}

// Exit status of a child whose engine ran out of memory.
constexpr int kNoMemoryExit = 86;

// Tags of the encoded results.
constexpr char kResultTag = 'R';
constexpr char kErrorTag = 'E';
constexpr char kTooDeepTag = 'D';

// ---------------------------------------------------------------------------
// The child: results encoded kind by kind, numbers as their 8 bytes, so that
// they come back exactly as the engine made them (NaN and infinities too).

class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) {}
  // Into a text instead of a descriptor.
  explicit Writer(std::string& text) : text_(&text) {}

  void Byte(char c) { Bytes(&c, 1); }
  void U32(uint32_t v) { Bytes(&v, sizeof v); }
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
      if (used_ == sizeof buf_) Flush();
      const size_t k = std::min(n, sizeof buf_ - used_);
      std::memcpy(buf_ + used_, p, k);
      used_ += k;
      p += k;
      n -= k;
    }
  }
  void Text(jv s) {
    const int n = jv_string_length_bytes(jv_copy(s));
    U32(static_cast<uint32_t>(n));
    Bytes(jv_string_value(s), static_cast<size_t>(n));
  }
  void Flush() {
    if (text_ != nullptr) {
      text_->append(buf_, used_);
      used_ = 0;
      return;
    }
    size_t done = 0;
    while (done < used_) {
      const std::ptrdiff_t w = platform::WriteSome(fd_, buf_ + done, used_ - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) platform::ExitWorker(1);  // the parent is gone or gave up
      done += static_cast<size_t>(w);
    }
    used_ = 0;
  }

 private:
  int fd_ = -1;
  std::string* text_ = nullptr;
  char buf_[1 << 16];
  size_t used_ = 0;
};

// Encodes a value (borrowed); false when it is nested too deeply.
bool encode(Writer& w, jv v, int depth) {
  if (depth > kMaxResultDepth) return false;
  const jv_kind kind = jv_get_kind(v);
  w.Byte(static_cast<char>(kind));
  switch (kind) {
    case JV_KIND_NUMBER: {
      const double d = jv_number_value(v);
      w.Bytes(&d, sizeof d);
      return true;
    }
    case JV_KIND_STRING:
      w.Text(v);
      return true;
    case JV_KIND_ARRAY: {
      const int n = jv_array_length(jv_copy(v));
      w.U32(static_cast<uint32_t>(n));
      for (int i = 0; i < n; ++i) {
        const jv item = jv_array_get(jv_copy(v), i);
        const bool ok = encode(w, item, depth + 1);
        jv_free(item);
        if (!ok) return false;
      }
      return true;
    }
    case JV_KIND_OBJECT: {
      w.U32(static_cast<uint32_t>(jv_object_length(jv_copy(v))));
      for (int it = jv_object_iter(v); jv_object_iter_valid(v, it);
           it = jv_object_iter_next(v, it)) {
        const jv key = jv_object_iter_key(v, it);
        const jv value = jv_object_iter_value(v, it);
        w.Text(key);
        const bool ok = encode(w, value, depth + 1);
        jv_free(key);
        jv_free(value);
        if (!ok) return false;
      }
      return true;
    }
    default:
      return true;
  }
}

// Error messages of the engine as text; JSON parse errors of fromjson end
// with the whole text that failed, which is left out.
std::string errorText(jv message) {
  std::string text;
  if (jv_get_kind(message) == JV_KIND_STRING) {
    text = std::string(StringBytes(message));
    jv_free(message);
  } else {
    const jv dumped = jv_dump_string(message, 0);
    text = std::string(StringBytes(dumped));
    jv_free(dumped);
  }
  const size_t parsing = text.find(" (while parsing '");
  if (parsing != std::string::npos) text.resize(parsing);
  return text;
}

extern "C" void ChildOutOfMemory(void*) { platform::ExitWorker(kNoMemoryExit); }

// The worker's part: the results go out on fd; the limits are set.
[[noreturn]] void runChild(jq_state* jq, const Value& input, size_t maxResults, int fd) {
  jv_nomem_handler(ChildOutOfMemory, nullptr);
  jq_set_nomem_handler(jq, ChildOutOfMemory, nullptr);

  Writer w(fd);
  jq_start(jq, input.Copy(), 0);
  size_t count = 0;
  while (maxResults == 0 || count < maxResults) {
    const jv r = jq_next(jq);
    if (jv_is_valid(r)) {
      w.Byte(kResultTag);
      const bool ok = encode(w, r, 0);
      jv_free(r);
      if (!ok) {
        w.Byte(kTooDeepTag);
        break;
      }
    } else if (jv_invalid_has_msg(jv_copy(r))) {
      // An error ends the iteration: asking for more would fail an internal
      // check of the engine.
      const std::string text = errorText(jv_invalid_get_msg(r));
      w.Byte(kErrorTag);
      w.U32(static_cast<uint32_t>(text.size()));
      w.Bytes(text.data(), text.size());
      break;
    } else {
      jv_free(r);
      break;
    }
    ++count;
  }
  w.Flush();
  platform::ExitWorker(0);
}

// ---------------------------------------------------------------------------
// The parent: reading back what the child wrote.

class Reader {
 public:
  explicit Reader(std::string_view data) : d_(data) {}
  bool AtEnd() const { return i_ >= d_.size(); }
  bool Byte(char& c) {
    if (i_ + 1 > d_.size()) return false;
    c = d_[i_++];
    return true;
  }
  bool U32(uint32_t& v) { return Raw(&v, sizeof v); }
  bool Raw(void* out, size_t n) {
    if (i_ + n > d_.size()) return false;
    std::memcpy(out, d_.data() + i_, n);
    i_ += n;
    return true;
  }
  bool Text(jv& s) {
    uint32_t n = 0;
    if (!U32(n) || i_ + n > d_.size()) return false;
    s = jv_string_sized(d_.data() + i_, static_cast<int>(n));
    i_ += n;
    return true;
  }
  bool Chars(std::string& s) {
    uint32_t n = 0;
    if (!U32(n) || i_ + n > d_.size()) return false;
    s.assign(d_.data() + i_, n);
    i_ += n;
    return true;
  }

 private:
  std::string_view d_;
  size_t i_ = 0;
};

// A value, or false when the data ends early (a child that died midway).
bool decode(Reader& r, jv& out, int depth) {
  char kind = 0;
  if (depth > kMaxResultDepth || !r.Byte(kind)) return false;
  switch (static_cast<jv_kind>(kind)) {
    case JV_KIND_NULL:
      out = jv_null();
      return true;
    case JV_KIND_FALSE:
      out = jv_false();
      return true;
    case JV_KIND_TRUE:
      out = jv_true();
      return true;
    case JV_KIND_NUMBER: {
      double d = 0;
      if (!r.Raw(&d, sizeof d)) return false;
      out = jv_number(d);
      return true;
    }
    case JV_KIND_STRING:
      return r.Text(out);
    case JV_KIND_ARRAY: {
      uint32_t n = 0;
      if (!r.U32(n)) return false;
      jv array = jv_array();
      for (uint32_t i = 0; i < n; ++i) {
        jv item;
        if (!decode(r, item, depth + 1)) {
          jv_free(array);
          return false;
        }
        array = jv_array_append(array, item);
      }
      out = array;
      return true;
    }
    case JV_KIND_OBJECT: {
      uint32_t n = 0;
      if (!r.U32(n)) return false;
      jv object = jv_object();
      for (uint32_t i = 0; i < n; ++i) {
        jv key;
        jv value;
        if (!r.Text(key)) {
          jv_free(object);
          return false;
        }
        if (!decode(r, value, depth + 1)) {
          jv_free(key);
          jv_free(object);
          return false;
        }
        object = jv_object_set(object, key, value);
      }
      out = object;
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// A worker that is a new process of this program (no fork) gets the program
// text, the number of results and the input, compiles the program again and
// runs it as runChild does.

constexpr char kWorkerTask[] = "jq";

extern "C" void DiscardWorkerMessage(void*, jv message) { jv_free(message); }
extern "C" jv NoWorkerInput(jq_state*, void*) { return jv_invalid(); }

// The request for a worker; false when the input is nested too deeply.
bool makeRequest(const std::string& programText, const Value& input, size_t maxResults,
                 std::string& request) {
  Writer w(request);
  w.U32(static_cast<uint32_t>(programText.size()));
  w.Bytes(programText.data(), programText.size());
  const uint64_t count = maxResults;
  w.Bytes(&count, sizeof count);
  const jv value = input.Copy();
  const bool ok = encode(w, value, 0);
  jv_free(value);
  w.Flush();
  return ok;
}

void runTask(std::string_view request, int fd) {
  Reader r(request);
  std::string text;
  uint64_t maxResults = 0;
  jv input;
  if (!r.Chars(text) || !r.Raw(&maxResults, sizeof maxResults) || !decode(r, input, 0)) {
    platform::ExitWorker(2);
  }
  // The engine reads the jq command's user library from the home folder;
  // the queries must not change with it.
  for (const char* name : {"HOME", "USERPROFILE", "HOMEDRIVE", "HOMEPATH"}) {
    platform::UnsetEnvironment(name);
  }
  jq_state* jq = jq_init();
  if (jq == nullptr) platform::ExitWorker(kNoMemoryExit);
  jq_set_error_cb(jq, DiscardWorkerMessage, nullptr);
  jq_set_debug_cb(jq, DiscardWorkerMessage, nullptr);
  jq_set_input_cb(jq, NoWorkerInput, nullptr);
  if (jq_compile(jq, text.c_str()) == 0) platform::ExitWorker(3);
  runChild(jq, Value::Adopt(input), static_cast<size_t>(maxResults), fd);
}

[[maybe_unused]] const bool kTaskRegistered = platform::RegisterWorkerTask(kWorkerTask, runTask);

// Appends the results in `data`; false when it ends with a result cut off.
bool decodeResults(std::string_view data, std::vector<QueryResult>& out) {
  Reader r(data);
  while (!r.AtEnd()) {
    char tag = 0;
    r.Byte(tag);
    if (tag == kResultTag) {
      jv v;
      if (!decode(r, v, 0)) return false;
      out.emplace_back(Value::Adopt(v));
    } else if (tag == kErrorTag) {
      std::string text;
      if (!r.Chars(text)) return false;
      out.push_back(QueryResult::Error(std::move(text)));
    } else if (tag == kTooDeepTag) {
      out.push_back(QueryResult::Error(
          localize::Sprintf(localize::JsonutilEngineResultTooDeep, kMaxResultDepth)));
    } else {
      return false;
    }
  }
  return true;
}

void runInProcess(jq_state* jq, const Value& input, size_t maxResults,
                  std::vector<QueryResult>& out) {
  jq_start(jq, input.Copy(), 0);
  for (size_t count = 0; maxResults == 0 || count < maxResults; ++count) {
    const jv r = jq_next(jq);
    if (jv_is_valid(r)) {
      out.emplace_back(Value::Adopt(r));
    } else if (jv_invalid_has_msg(jv_copy(r))) {
      out.push_back(QueryResult::Error(errorText(jv_invalid_get_msg(r))));
      return;
    } else {
      jv_free(r);
      return;
    }
  }
}

}  // namespace

EngineBudget SetEngineBudget(const EngineBudget& b) {
  const EngineBudget previous = budget();
  budget() = b;
  return previous;
}

RenderingBudget::RenderingBudget() {
  RenderingTime& t = renderingTime();
  if (t.active) return;
  owner_ = true;
  t.active = true;
  t.seconds = budget().renderingSeconds;
  t.left = std::chrono::seconds(t.seconds);
}

RenderingBudget::~RenderingBudget() {
  if (owner_) renderingTime() = RenderingTime{};
}

void RunIsolated(jq_state* jq, const std::string& programText, const Value& input,
                 size_t maxResults, std::vector<QueryResult>& out) {
  const EngineBudget b = budget();
  if (!b.isolated) {
    runInProcess(jq, input, maxResults, out);
    return;
  }
  using Clock = std::chrono::steady_clock;
  RenderingTime& rendering = renderingTime();
  if (rendering.active && rendering.left <= std::chrono::milliseconds(0)) {
    out.push_back(QueryResult::Error(
        localize::Sprintf(localize::JsonutilEngineRenderingBudget, rendering.seconds)));
    return;
  }
  // This evaluation's time: its own limit, or what is left of the
  // rendering's when that is less.
  std::chrono::milliseconds wall = std::chrono::seconds(b.wallSeconds);
  int cpuSeconds = b.cpuSeconds;
  const bool cutByRendering = rendering.active && rendering.left < wall;
  if (cutByRendering) {
    wall = rendering.left;
    // Whole seconds, rounded up: the wall time ends it first.
    cpuSeconds =
        std::min(cpuSeconds, static_cast<int>((rendering.left + std::chrono::milliseconds(999)) /
                                              std::chrono::seconds(1)));
  }
  const auto started = Clock::now();
  platform::WorkerLimits limits;
  limits.cpuSeconds = cpuSeconds;
  limits.memoryBytes = b.memoryMiB * 1024 * 1024;
  platform::Worker worker;
  bool inputTooDeep = false;
  const auto request = [&] {
    std::string text;
    inputTooDeep = !makeRequest(programText, input, maxResults, text);
    return text;
  };
  if (std::error_code ec = platform::Worker::Start(
          limits, [&](int fd) { runChild(jq, input, maxResults, fd); }, kWorkerTask, request,
          worker)) {
    out.push_back(
        QueryResult::Error(localize::Sprintf(localize::JsonutilEngineNotStarted, ec.message())));
    return;
  }
  std::string data;
  bool timedOut = false;
  bool tooMuch = false;
  worker.Read(started + wall, b.outputMiB * 1024 * 1024, data, timedOut, tooMuch);
  const platform::WorkerStatus status = worker.Wait(timedOut || tooMuch);
  if (rendering.active) {
    rendering.left -= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  }

  if (inputTooDeep) {
    out.push_back(QueryResult::Error(
        localize::Sprintf(localize::JsonutilEngineResultTooDeep, kMaxResultDepth)));
    return;
  }
  const bool complete = decodeResults(data, out);
  std::string failure;
  const bool outOfCPU = status.outOfCpu;
  // Which limit ended it: the rendering's when it had cut this one's.
  if (cutByRendering && (timedOut || (outOfCPU && cpuSeconds < b.cpuSeconds))) {
    failure = localize::Sprintf(localize::JsonutilEngineRenderingBudget, rendering.seconds);
  } else if (timedOut || outOfCPU) {
    failure = localize::Sprintf(localize::JsonutilEngineTimeBudget,
                                timedOut ? b.wallSeconds : b.cpuSeconds);
  } else if (tooMuch) {
    failure = localize::Sprintf(localize::JsonutilEngineOutputBudget, b.outputMiB);
  } else if (status.outOfMemory || (status.exited && status.exitCode == kNoMemoryExit)) {
    failure = localize::Sprintf(localize::JsonutilEngineMemoryBudget, b.memoryMiB);
  } else if (!status.exited) {
    failure = localize::Sprintf(localize::JsonutilEngineCrashed, status.signalText);
  } else if (status.exitCode != 0 || !complete) {
    failure =
        localize::Sprintf(localize::JsonutilEngineCrashed,
                          localize::Sprintf(localize::JsonutilEngineExitStatus, status.exitCode));
  }
  if (failure.empty()) return;
  // A failure ends the results; an error the engine reported itself stays
  // the last one.
  if (!out.empty() && out.back().failed) return;
  out.push_back(QueryResult::Error(std::move(failure)));
}

}  // namespace zorv::format::jsonutil
