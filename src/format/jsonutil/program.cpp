#include "format/jsonutil/program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "format/jsonutil/isolated_run.h"
#include "platform/environment.h"
#include "platform/recovery.h"

namespace zorv::format::jsonutil {
namespace {

// Put in front of every query. The engine's own definitions of these
// filters hang or abort the process on some inputs; the ones here give the
// same results elsewhere:
// - strftime, strflocaltime, todate on a number out of the range of dates
//   abort; here the number goes through gmtime/localtime first, which
//   reports the range error;
// - range with a NaN bound never ends; here it yields nothing;
// - deleting paths with a NaN index never ends; such paths name nothing, so
//   they are left out;
// - indices, index, rindex of an empty text never end; here there is no
//   occurrence;
// - sub and gsub with a global pattern that matches the empty text at the
//   start repeat forever; here one character is kept and the search goes on.
// env and $ENV are empty: queries see the response only.
constexpr std::string_view kPrelude = R"jq(def env: {};
def _zorv_strftime($f): strftime($f);
def _zorv_strflocaltime($f): strflocaltime($f);
def strftime($f): if type == "number" then gmtime | _zorv_strftime($f) else _zorv_strftime($f) end;
def strflocaltime($f): if type == "number" then localtime | _zorv_strflocaltime($f) else _zorv_strflocaltime($f) end;
def todateiso8601: strftime("%Y-%m-%dT%H:%M:%SZ");
def todate: todateiso8601;
def _zorv_range($from; $upto): range($from; $upto);
def range($from; $upto): if (($from | type) == "number" and ($from | isnan)) or (($upto | type) == "number" and ($upto | isnan)) then empty else _zorv_range($from; $upto) end;
def range($x): range(0; $x);
def _zorv_delpaths($ps): delpaths($ps);
def delpaths($ps): if ($ps | type) == "array" then _zorv_delpaths([$ps[] | select((type == "array" and any(.[]; type == "number" and isnan)) | not)]) else _zorv_delpaths($ps) end;
def del(f): delpaths([path(f)]);
def _modify(paths; update): reduce path(paths) as $p (.; label $out | (setpath($p; getpath($p) | update) | ., break $out), delpaths([$p]));
def indices($i): if type == "array" and ($i|type) == "array" then .[$i] elif type == "array" then .[[$i]] elif type == "string" and ($i|type) == "string" then (if $i == "" then [] else _strindices($i) end) else .[$i] end;
def index($i): indices($i) | .[0];
def rindex($i): indices($i) | .[-1:][0];
def sub($re; s; flags):
  def subg: [explode[] | select(. != 103)] | implode;
  def sub1(fla; gs):
    def mysub:
      . as $in
      | [match($re; fla)]
      | if length == 0 then $in
        else .[0] as $edit
        | ($edit | .offset + .length) as $len
        | reduce ( $edit | .captures | .[] | select(.name != null) | { (.name) : .string } ) as $pair ({}; . + $pair)
        | if $len == 0 and gs then $in[0:0] + s + $in[0:1] + ($in[1:] | if length > 0 then mysub else . end)
          else $in[0:$edit.offset] + s + ($in[$len:] | if length > 0 and gs then mysub else . end)
          end
        end;
    mysub;
  (flags | index("g")) as $gs | (flags | if $gs then subg else . end) as $fla | sub1($fla; $gs);
def sub($re; s): sub($re; s; "");
def gsub($re; s; flags): sub($re; s; flags + "g");
def gsub($re; s): sub($re; s; "g");
{} as $ENV | .[0] as $__zorv_query | .[1] | )jq";

// Where a guarded call to the engine jumps back to when the engine aborts.
platform::JumpBuffer* activeJump = nullptr;

extern "C" void OnEngineAbort(int) {
  if (activeJump != nullptr) platform::JumpBack(*activeJump, SIGABRT);
}
extern "C" void OnEngineOutOfMemory(void*) {
  if (activeJump != nullptr) platform::JumpBack(*activeJump, ENOMEM);
}

extern "C" void DiscardMessage(void*, jv message) { jv_free(message); }
// Keeps the engine's compile messages (texts) in the vector `data` points to.
extern "C" void CollectMessage(void* data, jv message) {
  auto* messages = static_cast<std::vector<std::string>*>(data);
  if (jv_get_kind(message) == JV_KIND_STRING) messages->emplace_back(StringBytes(message));
  jv_free(message);
}
extern "C" jv NoInput(jq_state*, void*) { return jv_invalid(); }

// libjq reports failed internal checks with abort() and failed allocations
// through its out-of-memory handler followed by abort(). While a guard is
// active both jump back to the guarded call instead of ending the process;
// the engine state is then unusable and is given up, never reused (it is
// kept in abandonedStates() rather than torn down, which could fail again).
class Guard {
 public:
  Guard() : abortHandler_(OnEngineAbort) { jv_nomem_handler(OnEngineOutOfMemory, nullptr); }
  ~Guard() { activeJump = nullptr; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  platform::AbortHandlerScope abortHandler_;
};

// Engine states given up after an abort; kept for the rest of the process.
// Never destroyed, so that they stay reachable to leak checkers until exit.
std::vector<jq_state*>& abandonedStates() {
  static auto* states = new std::vector<jq_state*>();
  return *states;
}

// libjq imports the jq command's user library (~/.jq) into every program it
// compiles, found through HOME. Renderings are defined by the server and must
// not change with that file (a broken one would fail every query), so HOME is
// hidden from the engine while it compiles.
class HomeHidden {
 public:
  HomeHidden() {
    if (const char* home = std::getenv("HOME")) {
      home_ = home;
      platform::UnsetEnvironment("HOME");
    }
  }
  ~HomeHidden() {
    if (home_) platform::SetEnvironment("HOME", *home_);
  }
  HomeHidden(const HomeHidden&) = delete;
  HomeHidden& operator=(const HomeHidden&) = delete;

 private:
  std::optional<std::string> home_;
};

// Compiles with the guard; nullptr when the text does not compile. The
// engine's messages go to `messages` when given.
jq_state* compileGuarded(const std::string& text, std::vector<std::string>* messages = nullptr) {
  jq_state* jq = jq_init();
  if (jq == nullptr) return nullptr;
  // Every callback the engine has: compile errors, "debug" (which the
  // engine calls without checking that it is set) and "input" (nothing to
  // read but the response).
  if (messages != nullptr) {
    jq_set_error_cb(jq, CollectMessage, messages);
  } else {
    jq_set_error_cb(jq, DiscardMessage, nullptr);
  }
  jq_set_debug_cb(jq, DiscardMessage, nullptr);
  jq_set_input_cb(jq, NoInput, nullptr);
  const HomeHidden homeHidden;
  Guard guard;
  platform::JumpBuffer jump;
  if (ZORV_SET_JUMP(jump) != 0) {
    abandonedStates().push_back(jq);
    return nullptr;
  }
  activeJump = &jump;
  const int ok = jq_compile(jq, text.c_str());
  activeJump = nullptr;
  if (!ok) {
    jq_teardown(&jq);
    return nullptr;
  }
  return jq;
}

struct Cache {
  std::unordered_map<std::string, std::shared_ptr<Program>> programs;
  size_t compiled = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

std::string ProgramText(std::span<const std::string* const> queries) {
  std::string text(kPrelude);
  for (size_t i = 0; i < queries.size(); ++i) {
    text += i == 0 ? "if" : " elif";
    text += " $__zorv_query == " + std::to_string(i) + " then (\n";
    text += *queries[i];
    text += "\n)";
  }
  text += queries.empty() ? "empty" : " else empty end";
  return text;
}

std::string SingleProgramText(const std::string& query) {
  // No parentheses around the query: an unbalanced text cannot close them
  // and so fails to compile, exactly as it would alone.
  return std::string(kPrelude) + "\n" + query;
}

std::shared_ptr<Program> Program::ForText(const std::string& text) {
  Cache& c = cache();
  const auto found = c.programs.find(text);
  if (found != c.programs.end()) return found->second;
  ++c.compiled;
  jq_state* jq = compileGuarded(text);
  auto program = jq == nullptr ? nullptr : std::make_shared<Program>(jq, text);
  c.programs.emplace(text, program);
  return program;
}

Program::~Program() { jq_teardown(&jq_); }

void Program::Run(int branch, const Value& input, size_t maxResults,
                  std::vector<QueryResult>& out) {
  const Value pair =
      Value::Adopt(jv_array_append(jv_array_append(jv_array(), jv_number(branch)), input.Copy()));
  RunIsolated(jq_, text_, pair, maxResults, out);
}

size_t CompiledProgramCount() { return cache().compiled; }

std::string CompileMessages(const std::string& query) {
  std::vector<std::string> messages;
  jq_state* jq = compileGuarded(query, &messages);
  if (jq != nullptr) jq_teardown(&jq);
  std::string text;
  for (const std::string& m : messages) {
    if (!text.empty()) text += "\n";
    text += m;
  }
  return text;
}

}  // namespace zorv::format::jsonutil
