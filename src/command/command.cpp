#include "command/command.h"

#include <memory>
#include <optional>

#include "command/load.h"

namespace zorv::command {

// A catalogue holds one state per command, most of them never decoded: the
// definition and the error are kept apart so that an undecoded state stays
// small (a definition record alone is several hundred bytes).
struct Command::State {
  CommandSummary summary;                                             // while not decoded
  CompatibilityKind compatibility = CompatibilityKind::Unrestricted;  // of the summary
  std::optional<PaddedText> text;                                     // while not decoded
  std::unique_ptr<Definition> definition;
  std::unique_ptr<usererr::Error> error;

  State() = default;
  State(const State& other)
      : summary(other.summary),
        compatibility(other.compatibility),
        text(other.text),
        definition(other.definition ? std::make_unique<Definition>(*other.definition) : nullptr),
        error(other.error ? std::make_unique<usererr::Error>(*other.error) : nullptr) {}
  State& operator=(const State&) = delete;
  ~State() = default;
};

namespace {

// Every empty command shares one state until it is edited.
const std::shared_ptr<Command::State>& emptyState() {
  static const auto state = [] {
    auto s = std::make_shared<Command::State>();
    s->definition = std::make_unique<Definition>();
    return s;
  }();
  return state;
}

}  // namespace

Command::Command() : state_(emptyState()) {}

Command::Command(Definition definition) : state_(std::make_shared<State>()) {
  state_->definition = std::make_unique<Definition>(std::move(definition));
}

Command Command::Undecoded(PaddedText text, CommandSummary summary) {
  auto state = std::make_shared<State>();
  state->compatibility = DecodeCompatibilityMode(summary.CompatibilityMode);
  state->summary = std::move(summary);
  state->text = std::move(text);
  return Command(std::move(state));
}

bool Command::Hidden() const {
  const auto& d = state_->definition;
  return d ? d->Help.Hidden : state_->summary.Hidden;
}

bool Command::Experimental() const {
  const auto& d = state_->definition;
  return d ? d->Help.Experimental : state_->summary.Experimental;
}

const std::string& Command::Summary() const {
  const auto& d = state_->definition;
  return d ? d->Help.Summary : state_->summary.Summary;
}

int Command::Index() const {
  const auto& d = state_->definition;
  return d ? d->Index : state_->summary.Index;
}

std::optional<std::string_view> Command::DocumentText() const {
  if (state_->definition || !state_->text) return std::nullopt;
  return state_->text->Text();
}

const std::string& Command::CompatibilityMode() const {
  const auto& d = state_->definition;
  return d ? d->Compatibility.Mode : state_->summary.CompatibilityMode;
}

CompatibilityKind Command::Compatibility() const {
  const auto& d = state_->definition;
  return d ? d->Compatibility.Kind : state_->compatibility;
}

usererr::Result<const Definition*> Command::Get() const {
  State& s = *state_;
  if (s.definition) return s.definition.get();
  if (s.error) return *s.error;
  auto decoded = DecodeDefinition(*s.text);
  if (!decoded.ok()) {
    s.error = std::make_unique<usererr::Error>(decoded.error());
    return decoded.error();
  }
  s.definition = std::make_unique<Definition>(std::move(*decoded));
  s.text.reset();
  return s.definition.get();
}

usererr::Result<Definition> Command::DecodeWithoutKeeping() const {
  const State& s = *state_;
  if (s.definition) return *s.definition;
  if (s.error) return *s.error;
  if (!s.text) return Definition{};
  return DecodeDefinition(*s.text);
}

Definition& Command::Edit() {
  if (state_.use_count() > 1) state_ = std::make_shared<State>(*state_);
  if (!Get().ok()) {
    state_->definition = std::make_unique<Definition>();
    state_->error.reset();
    state_->text.reset();
  }
  return *state_->definition;
}

bool Command::operator==(const Command& other) const {
  if (state_ == other.state_) return true;
  auto mine = Get();
  auto theirs = other.Get();
  if (mine.ok() && theirs.ok()) return **mine == **theirs;
  return !mine.ok() && !theirs.ok() && state_->text->Text() == other.state_->text->Text();
}

}  // namespace zorv::command
