#include "command/encode.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>

#include "command/decoding.h"
#include "support/json/json.h"
#include "support/localize/localize.h"

namespace zorv::command {
namespace {

class Prepared;

class Encoder {
 public:
  using Sink = std::function<void(std::string_view)>;
  // Text gathered before it goes to a sink.
  static constexpr size_t kPartSize = size_t{1} << 20;

  Encoder() = default;
  // Hands the text to `sink` in parts as it is written instead of keeping
  // it; nothing more goes to the sink once a definition did not decode.
  explicit Encoder(const Sink* sink, std::vector<TextPlace>* places)
      : sink_(sink), places_(places) {
    w_.Reserve(kPartSize + kPartSize / 4);
  }

  std::string Take() { return w_.Take(); }
  // The text written so far, and forgetting it (keeping the room).
  const std::string& Text() const { return w_.str(); }
  void Clear() { w_.Discard(); }
  // Takes the written text of served definitions from `prepared`, in the
  // order they are written.
  void Use(Prepared* prepared) { prepared_ = prepared; }
  // Hands the rest of the text to the sink.
  void Finish() { handOn(0); }
  void Reserve(size_t bytes) { w_.Reserve(bytes); }
  // The error of a definition that could not be decoded for writing.
  const usererr::MaybeError& Failure() const { return failure_; }

  void write(const std::string& s) { w_.String(s); }
  void write(bool b) { w_.Bool(b); }
  void write(int n) { w_.Number(static_cast<int64_t>(n)); }

  template <typename T>
  void write(const std::optional<T>& v) {
    if (v) {
      write(*v);
    } else {
      w_.Null();
    }
  }

  template <typename T>
  void write(const std::vector<T>& list) {
    if (list.empty()) {
      w_.Null();
      return;
    }
    w_.BeginArray();
    for (const auto& item : list) write(item);
    w_.EndArray();
  }

  template <typename T>
  void write(const std::map<std::string, T>& dictionary) {
    if (dictionary.empty()) {
      w_.Null();
      return;
    }
    w_.BeginObject();
    for (const auto& [name, item] : dictionary) {
      w_.Key(name);
      if constexpr (std::is_same_v<T, Group>) {
        group_ = &name;
      } else if constexpr (std::is_same_v<T, ObjectType>) {
        objectType_ = &name;
      } else if constexpr (std::is_same_v<T, Command>) {
        action_ = &name;
      }
      write(item);
    }
    w_.EndObject();
  }

  void write(const ConditionRef& c) {
    if (c) {
      write(*c);
    } else {
      w_.Null();
    }
  }

  void write(const Condition& c) {
    w_.BeginObject();
    w_.PlainKey("ParameterSet");
    if (const auto* p = c.ParameterSet()) {
      w_.BeginObject();
      field("Name", p->Name);
      w_.EndObject();
    } else {
      w_.Null();
    }
    w_.PlainKey("ParameterEquals");
    if (const auto* p = c.ParameterEquals()) {
      w_.BeginObject();
      field("Name", p->Name);
      field("Value", p->Value);
      w_.EndObject();
    } else {
      w_.Null();
    }
    subConditions("OneOf", c.OneOf());
    w_.PlainKey("Not");
    if (const auto* p = c.Not()) {
      w_.BeginObject();
      field("SubCondition", p->SubCondition);
      w_.EndObject();
    } else {
      w_.Null();
    }
    sides("And", c.And());
    sides("Or", c.Or());
    subConditions("AtMostOneOf", c.AtMostOneOf());
    w_.EndObject();
  }

  void write(const ParameterPrompt& p) {
    w_.BeginObject();
    field("Message", p.Message);
    w_.EndObject();
  }

  void write(const ParameterHelp& h) {
    w_.BeginObject();
    field("Hidden", h.Hidden);
    field("ValueSymbol", h.ValueSymbol);
    field("Description", h.Description);
    w_.EndObject();
  }

  void write(const Parameter& p) {
    w_.BeginObject();
    field("Positional", p.Positional);
    field("Keys", p.Keys);
    field("ArgumentMode", p.ArgumentMode);
    field("Type", p.Type);
    field("UseForAuthorization", p.UseForAuthorization);
    field("ContextValue", p.ContextValue);
    field("DefaultValue", p.DefaultValue);
    field("KeyOnlyValue", p.KeyOnlyValue);
    field("Optionality", p.Optionality);
    field("Prompt", p.Prompt);
    field("Help", p.Help);
    field("Index", p.Index);
    w_.EndObject();
  }

  void write(const Constraint& c) {
    w_.BeginObject();
    field("Condition", c.Condition);
    field("IfViolatedPrint", c.IfViolatedPrint);
    w_.EndObject();
  }

  void write(const LabelAndQuery& l) {
    w_.BeginObject();
    field("Label", l.Label);
    field("Query", l.Query);
    w_.EndObject();
  }

  void write(const Rendering& r) {
    w_.BeginObject();
    field("Format", r.Format);
    field("Text", r.Text);
    field("Rows", r.Rows);
    field("Columns", r.Columns);
    field("Properties", r.Properties);
    field("HideNullValues", r.HideNullValues);
    w_.EndObject();
  }

  void write(const ResponseMappingEntry& e) {
    w_.BeginObject();
    field("StatusCodes", e.StatusCodes);
    field("Category", e.Category);
    field("Renderings", e.Renderings);
    w_.EndObject();
  }

  void write(const ResponseMappingCase& c) {
    w_.BeginObject();
    field("Case", c.Case);
    field("Response", c.Response);
    w_.EndObject();
  }

  void write(const WaitConfiguration& c) {
    w_.BeginObject();
    field("Command", c.Command);
    field("SuccessStatusCodes", c.SuccessStatusCodes);
    field("ErrorStatusCodes", c.ErrorStatusCodes);
    field("OkBooleanQuery", c.OkBooleanQuery);
    field("ErrorBooleanQuery", c.ErrorBooleanQuery);
    w_.EndObject();
  }

  void write(const DescriptionAndLink& d) {
    w_.BeginObject();
    field("Description", d.Description);
    field("Link", d.Link);
    w_.EndObject();
  }

  void write(const Help& h) {
    w_.BeginObject();
    field("Description", h.Description);
    field("Examples", h.Examples);
    field("Experimental", h.Experimental);
    field("FurtherDocumentation", h.FurtherDocumentation);
    field("Hidden", h.Hidden);
    field("SeeAlso", h.SeeAlso);
    field("Summary", h.Summary);
    field("Tips", h.Tips);
    field("Warning", h.Warning);
    w_.EndObject();
  }

  void write(const Compatibility& c) {
    w_.BeginObject();
    field("Mode", c.Mode);
    field("Message", c.Message);
    w_.EndObject();
  }

  void write(const Definition& d) {
    w_.BeginObject();
    field("Parameters", d.Parameters);
    field("OptionalityConstraints", d.OptionalityConstraints);
    field("ValueConstraints", d.ValueConstraints);
    field("ParameterPriorities", d.ParameterPriorities);
    field("ResponseMappings", d.ResponseMappings);
    field("Compatibility", d.Compatibility);
    field("Help", d.Help);
    field("Index", d.Index);
    field("WaitConfiguration", d.WaitConfiguration);
    w_.EndObject();
  }

  // The place of the first definition that did not decode, as a JSON
  // pointer into a served document ("/groups/G/objectTypes/O/actions/A").
  const std::string& FailurePlace() const { return failurePlace_; }

  void write(const Command& c);

  void writeUnprepared(const Command& c) {
    if (c.DocumentText()) {
      // Decoded for writing only: a whole catalogue is never held decoded.
      usererr::Result<Definition> definition = c.DecodeWithoutKeeping();
      if (!definition.ok()) return failed(definition.error());
      const size_t start = handedOn_ + w_.str().size();
      write(*definition);
      if (places_ != nullptr) places_->push_back({start, handedOn_ + w_.str().size() - start});
      handOn(kPartSize);
      return;
    }
    auto definition = c.Get();
    if (!definition.ok()) return failed(definition.error());
    const size_t start = handedOn_ + w_.str().size();
    write(**definition);
    if (places_ != nullptr) places_->push_back({start, handedOn_ + w_.str().size() - start});
  }

  void write(const ObjectType& o) {
    w_.BeginObject();
    field("actions", o.Commands);
    field("Aliases", o.Aliases);
    w_.EndObject();
  }

  void write(const Group& g) {
    w_.BeginObject();
    field("ObjectTypes", g.ObjectTypes);
    field("Aliases", g.Aliases);
    field("Summary", g.Summary);
    w_.EndObject();
  }

  void write(const Metadata& m) {
    w_.BeginObject();
    field("ETag", m.ETag);
    field("ServerVersion", m.ServerVersion);
    field("Groups", m.Groups);
    w_.EndObject();
  }

 private:
  // `key` is one of the record's own names.
  template <typename T>
  void field(std::string_view key, const T& value) {
    w_.PlainKey(key);
    write(value);
  }

  template <typename Multiple>
  void subConditions(std::string_view key, const Multiple* c) {
    w_.PlainKey(key);
    if (!c) {
      w_.Null();
      return;
    }
    w_.BeginObject();
    field("SubConditions", c->SubConditions);
    w_.EndObject();
  }

  template <typename Binary>
  void sides(std::string_view key, const Binary* c) {
    w_.PlainKey(key);
    if (!c) {
      w_.Null();
      return;
    }
    w_.BeginObject();
    field("LHS", c->LHS);
    field("RHS", c->RHS);
    w_.EndObject();
  }

  void handOn(size_t atLeast) {
    if (sink_ == nullptr || failure_ || w_.str().size() < atLeast || w_.str().empty()) return;
    (*sink_)(w_.str());
    handedOn_ += w_.str().size();
    w_.Discard();
  }

  void failed(const usererr::Error& error) {
    if (!failure_) {
      failure_ = error;
      if (group_ && objectType_ && action_) {
        failurePlace_ = "/groups/" + PointerToken(*group_) + "/objectTypes/" +
                        PointerToken(*objectType_) + "/actions/" + PointerToken(*action_);
      }
    }
    w_.Null();
  }

  json::Writer w_;
  Prepared* prepared_ = nullptr;
  const Sink* sink_ = nullptr;
  std::vector<TextPlace>* places_ = nullptr;
  size_t handedOn_ = 0;  // bytes handed to the sink
  usererr::MaybeError failure_;
  std::string failurePlace_;
  // The names being written, for the place of a failure.
  const std::string* group_ = nullptr;
  const std::string* objectType_ = nullptr;
  const std::string* action_ = nullptr;
};

// The written text of the served definitions of a catalogue, made ahead in
// batches by a helper thread and by the writing thread together: decoding
// and writing the definitions is most of the work of storing a catalogue,
// and the compact text of each stands alone. A few batches are held at a
// time, so the memory taken stays small whatever the catalogue's size.
class Prepared {
 public:
  // `commands`: the served definitions, in the order they are written.
  explicit Prepared(std::vector<const Command*> commands)
      : commands_(std::move(commands)), batches_((commands_.size() + kBatch - 1) / kBatch) {
    // Up to a few thousand definitions, a second thread and its memory
    // cost about what it saves.
    if (batches_ < kBatchesForHelper) return;
    try {
      helper_ = std::thread([this] { help(); });
    } catch (const std::system_error&) {
      // Without a helper the writing thread makes every batch itself.
    }
  }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  ~Prepared() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (helper_.joinable()) helper_.join();
  }

  struct Item {
    std::string_view text;                  // when it decoded
    const usererr::Error* error = nullptr;  // when it did not
  };

  // The next definition in order, which is `c`. The text stays valid until
  // the next call.
  Item Next(const Command& c) {
    const size_t i = next_++;
    // The caller walks the catalogue in the order the list was made in.
    if (i >= commands_.size() || commands_[i] != &c) std::abort();
    const size_t batch = i / kBatch;
    const size_t k = i % kBatch;
    if (batch != held_) acquire(batch);
    const Slot& slot = slots_[batch % kWindow];
    if (k >= slot.ends.size()) return {{}, &*slot.error};
    const size_t from = k == 0 ? 0 : slot.ends[k - 1];
    return {std::string_view(slot.encoder.Text()).substr(from, slot.ends[k] - from), nullptr};
  }

 private:
  static constexpr size_t kBatch = 64;  // definitions made in one go
  static constexpr size_t kWindow = 8;  // batches held at a time
  static constexpr size_t kBatchesForHelper = 32;
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();

  struct Slot {
    size_t batch = kNone;  // the batch it holds or is being made
    bool done = false;
    Encoder encoder;
    std::vector<size_t> ends;             // where each definition's text ends
    std::optional<usererr::Error> error;  // of the definition after the last end
  };

  // Whether a batch may be taken on: a free slot is there for it.
  bool claimable() const { return claimed_ < batches_ && claimed_ < released_ + kWindow; }

  // Takes on the next batch and makes it, the lock released meanwhile.
  void makeNext(std::unique_lock<std::mutex>& lock) {
    const size_t batch = claimed_++;
    Slot& slot = slots_[batch % kWindow];
    slot.batch = batch;
    slot.done = false;
    lock.unlock();
    make(batch, slot);
    lock.lock();
    slot.done = true;
    changed_.notify_all();
  }

  void make(size_t batch, Slot& slot) {
    slot.encoder.Clear();
    slot.ends.clear();
    slot.error.reset();
    const size_t end = std::min(commands_.size(), (batch + 1) * kBatch);
    for (size_t i = batch * kBatch; i < end; ++i) {
      usererr::Result<Definition> definition = commands_[i]->DecodeWithoutKeeping();
      if (!definition.ok()) {
        slot.error = definition.error();
        return;
      }
      slot.encoder.write(*definition);
      slot.ends.push_back(slot.encoder.Text().size());
    }
  }

  // The writing thread moves on to `batch`: the ones before it are free.
  // It makes batches itself rather than wait.
  void acquire(size_t batch) {
    std::unique_lock lock(mutex_);
    held_ = batch;
    released_ = batch;
    changed_.notify_all();
    const Slot& slot = slots_[batch % kWindow];
    while (slot.batch != batch || !slot.done) {
      if (claimable()) {
        makeNext(lock);
      } else {
        changed_.wait(lock);
      }
    }
  }

  void help() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || claimed_ >= batches_ || claimable(); });
      if (stop_ || claimed_ >= batches_) return;
      makeNext(lock);
    }
  }

  const std::vector<const Command*> commands_;
  const size_t batches_;
  size_t next_ = 0;      // the writing thread's next definition
  size_t held_ = kNone;  // the batch the writing thread reads from
  std::array<Slot, kWindow> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under the mutex:
  size_t claimed_ = 0;   // batches taken on
  size_t released_ = 0;  // batches before it are no longer read
  bool stop_ = false;
  std::thread helper_;
};

void Encoder::write(const Command& c) {
  if (prepared_ == nullptr || !c.DocumentText()) {
    writeUnprepared(c);
    return;
  }
  if (failure_) {
    // Nothing more is handed on after a failure.
    w_.Null();
    return;
  }
  const Prepared::Item item = prepared_->Next(c);
  if (item.error != nullptr) {
    failed(*item.error);
    return;
  }
  const size_t start = handedOn_ + w_.str().size();
  w_.Written(item.text);
  if (places_ != nullptr) places_->push_back({start, handedOn_ + w_.str().size() - start});
  handOn(kPartSize);
}

// The served definitions not yet decoded, in the order they are written.
std::vector<const Command*> servedDefinitions(const Metadata& served) {
  std::vector<const Command*> commands;
  for (const auto& [groupName, group] : served.Groups) {
    for (const auto& [typeName, type] : group.ObjectTypes) {
      for (const auto& [action, command] : type.Commands) {
        if (command.DocumentText()) commands.push_back(&command);
      }
    }
  }
  return commands;
}

}  // namespace

usererr::Result<std::string> EncodeMetadata(const Metadata& metadata) {
  Encoder e;
  e.write(metadata);
  if (e.Failure()) {
    return usererr::NewErrorBuilder()
        .OutputLine(localize::ProtocolErrorMarshalCommandMetadata)
        .Cause(*e.Failure())
        .Error();
  }
  return e.Take();
}

namespace {

// The error of a served definition that does not decode: its decoding
// error, its place within the definition (when it has one) put behind the
// definition's place in the document.
usererr::Error servedFailure(const Encoder& e) {
  const usererr::MaybeError& failure = e.Failure();
  const usererr::Error* cause = failure->Cause();
  if (cause == nullptr || e.FailurePlace().empty()) return *failure;
  const std::string& detail = cause->Message();
  return usererr::NewErrorBuilder()
      .OutputLine(localize::ProtocolErrorUnmarshalMetadataJson)
      .Cause(usererr::Error::Technical(e.FailurePlace() + (detail.starts_with("/") ? "" : ": ") +
                                       detail))
      .Error();
}

}  // namespace

usererr::Result<std::string> EncodeServedMetadata(const Metadata& served, size_t expectedSize) {
  Encoder e;
  e.Reserve(expectedSize);
  Prepared prepared(servedDefinitions(served));
  e.Use(&prepared);
  e.write(served);
  if (e.Failure()) return servedFailure(e);
  return e.Take();
}

usererr::MaybeError StreamServedMetadata(const Metadata& served,
                                         const std::function<void(std::string_view)>& sink,
                                         std::vector<TextPlace>* places) {
  if (places != nullptr) places->clear();
  Encoder e(&sink, places);
  Prepared prepared(servedDefinitions(served));
  e.Use(&prepared);
  e.write(served);
  if (e.Failure()) return servedFailure(e);
  e.Finish();
  return std::nullopt;
}

}  // namespace zorv::command
