#include "format/jsonutil/isolated_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The rendering's budget in force: what is left of it, and the worker its
// evaluations share where a worker is a new process of this program.
struct RenderingTime {
  bool active = false;
  int seconds = 0;                    // the whole budget, for the message
  std::chrono::milliseconds left{0};  // counted down by each evaluation
  std::unique_ptr<platform::Worker> worker;
  bool noServingWorker = false;  // the system has none: a worker per evaluation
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
  // `framed`: each part written behind its length, for a worker that
  // answers many requests on one descriptor (see Frames).
  explicit Writer(int fd, bool framed = false) : fd_(fd), framed_(framed) {}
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
    if (used_ == 0) return;
    if (framed_) {
      const auto n = static_cast<uint32_t>(used_);
      writeOut(&n, sizeof n);
    }
    writeOut(buf_, used_);
    used_ = 0;
  }
  // Flushes and ends the answer of a framed writer: an empty part.
  void End() {
    Flush();
    const uint32_t none = 0;
    writeOut(&none, sizeof none);
  }

 private:
  void writeOut(const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < n) {
      const std::ptrdiff_t w = platform::WriteSome(fd_, p + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) platform::ExitWorker(1);  // the parent is gone or gave up
      done += static_cast<size_t>(w);
    }
  }

  int fd_ = -1;
  bool framed_ = false;
  std::string* text_ = nullptr;
  char buf_[1 << 16];
  size_t used_ = 0;
};

// The answer of a worker that answers many requests (a framed Writer): parts
// of a length and that many bytes, ended by an empty part.
class Frames {
 public:
  // Takes the whole parts in `data`, all that arrived so far; true once the
  // empty part arrived.
  bool Take(std::string_view data) {
    while (!ended_ && data.size() - at_ >= sizeof(uint32_t)) {
      uint32_t n = 0;
      std::memcpy(&n, data.data() + at_, sizeof n);
      if (n == 0) {
        ended_ = true;
        at_ += sizeof n;
      } else if (data.size() - at_ - sizeof n >= n) {
        payload_.append(data.data() + at_ + sizeof n, n);
        at_ += sizeof n + n;
      } else {
        break;
      }
    }
    return ended_;
  }
  // What arrived, the bytes of a part cut off included.
  std::string Payload(std::string_view data) const {
    std::string all = payload_;
    if (!ended_ && data.size() - at_ > sizeof(uint32_t)) all.append(data.substr(at_ + 4));
    return all;
  }
  // The bytes a worker may write for an answer of `budget` bytes.
  static size_t Budget(size_t budget) {
    return budget + (budget / (1 << 16) + 2) * sizeof(uint32_t);
  }

 private:
  std::string payload_;
  size_t at_ = 0;
  bool ended_ = false;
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

// The results of jq on input, at most maxResults (0: all), into w.
void writeResults(jq_state* jq, const Value& input, size_t maxResults, Writer& w) {
  jv_nomem_handler(ChildOutOfMemory, nullptr);
  jq_set_nomem_handler(jq, ChildOutOfMemory, nullptr);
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
}

// The worker's part: the results go out on fd; the limits are set.
[[noreturn]] void runChild(jq_state* jq, const Value& input, size_t maxResults, int fd) {
  Writer w(fd);
  writeResults(jq, input, maxResults, w);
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
// The same, one request after another, each program compiled once.
constexpr char kServingWorkerTask[] = "jq-serving";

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

// A request's parts; the worker ends when it cannot read them.
struct WorkerRequest {
  std::string text;
  uint64_t maxResults = 0;
  Value input;
};

WorkerRequest readRequest(std::string_view request) {
  Reader r(request);
  WorkerRequest out;
  jv input;
  if (!r.Chars(out.text) || !r.Raw(&out.maxResults, sizeof out.maxResults) ||
      !decode(r, input, 0)) {
    platform::ExitWorker(2);
  }
  out.input = Value::Adopt(input);
  return out;
}

// The program compiled in the worker; it ends when it does not compile.
jq_state* compileInWorker(const std::string& text) {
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
  return jq;
}

void runTask(std::string_view request, int fd) {
  const WorkerRequest r = readRequest(request);
  runChild(compileInWorker(r.text), r.input, static_cast<size_t>(r.maxResults), fd);
}

// Programs stay compiled for the worker's later requests; an engine state
// is reused as this process reuses its own (Program::Run).
void serveTask(std::string_view request, int fd) {
  static std::unordered_map<std::string, jq_state*> programs;
  const WorkerRequest r = readRequest(request);
  jq_state*& jq = programs[r.text];
  if (jq == nullptr) jq = compileInWorker(r.text);
  Writer w(fd, true);
  writeResults(jq, r.input, static_cast<size_t>(r.maxResults), w);
  w.End();
}

[[maybe_unused]] const bool kTaskRegistered =
    platform::RegisterWorkerTask(kWorkerTask, runTask) &&
    platform::RegisterServingWorkerTask(kServingWorkerTask, serveTask);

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

size_t& workerCount() {
  static size_t n = 0;
  return n;
}

// How an evaluation in a worker ended.
struct Ended {
  std::string data;  // the encoded results
  bool timedOut = false;
  bool tooMuch = false;
  bool inputTooDeep = false;
  platform::WorkerStatus status;
};

// Runs an evaluation in the worker that the evaluations of the rendering in
// force share, started for the first of them, where the system has such
// workers (a new process of this program that compiles each program once,
// instead of a copy of this process per evaluation). A worker that did not
// answer in full is ended, and the next evaluation starts another. False
// when there is no such worker to run it in.
bool runInRenderingWorker(const platform::WorkerLimits& limits, const std::string& programText,
                          const Value& input, size_t maxResults,
                          std::chrono::steady_clock::time_point deadline, size_t maxBytes,
                          Ended& ended) {
  RenderingTime& rendering = renderingTime();
  if (!rendering.active || rendering.noServingWorker) return false;
  if (rendering.worker == nullptr) {
    auto worker = std::make_unique<platform::Worker>();
    if (const std::error_code ec =
            platform::Worker::StartServing(limits, kServingWorkerTask, *worker)) {
      rendering.noServingWorker = ec == std::errc::function_not_supported;
      return false;
    }
    ++workerCount();
    rendering.worker = std::move(worker);
  }
  std::string request;
  if (!makeRequest(programText, input, maxResults, request)) {
    ended.inputTooDeep = true;
    return true;
  }
  platform::Worker& worker = *rendering.worker;
  if (worker.Send(request, limits.cpuSeconds)) {
    // Gone since its last answer: one of its own for this evaluation.
    rendering.worker.reset();
    return false;
  }
  Frames frames;
  std::string raw;
  const bool answered =
      worker.ReadAnswer(deadline, Frames::Budget(maxBytes), raw, ended.timedOut, ended.tooMuch,
                        [&](std::string_view data) { return frames.Take(data); });
  ended.data = frames.Payload(raw);
  if (answered) {
    ended.status.exited = true;
    ended.status.exitCode = 0;
    return true;
  }
  ended.status = worker.Wait(ended.timedOut || ended.tooMuch);
  rendering.worker.reset();
  return true;
}

}  // namespace

size_t EngineWorkerCount() { return workerCount(); }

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
  const size_t maxBytes = b.outputMiB * 1024 * 1024;
  Ended ended;
  if (!runInRenderingWorker(limits, programText, input, maxResults, started + wall, maxBytes,
                            ended)) {
    platform::Worker worker;
    const auto request = [&] {
      std::string text;
      ended.inputTooDeep = !makeRequest(programText, input, maxResults, text);
      return text;
    };
    if (std::error_code ec = platform::Worker::Start(
            limits, [&](int fd) { runChild(jq, input, maxResults, fd); }, kWorkerTask, request,
            worker)) {
      out.push_back(
          QueryResult::Error(localize::Sprintf(localize::JsonutilEngineNotStarted, ec.message())));
      return;
    }
    ++workerCount();
    worker.Read(started + wall, maxBytes, ended.data, ended.timedOut, ended.tooMuch);
    ended.status = worker.Wait(ended.timedOut || ended.tooMuch);
  }
  if (rendering.active) {
    rendering.left -= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  }
  const bool timedOut = ended.timedOut;
  const bool tooMuch = ended.tooMuch;
  const platform::WorkerStatus& status = ended.status;
  const std::string& data = ended.data;

  if (ended.inputTooDeep) {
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
