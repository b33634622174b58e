#include "terminal/printer/stream.h"

#include "support/options/options.h"
#include "terminal/console/console.h"
#include "terminal/theme/style/text.h"

namespace zorv::printer {
namespace {

class DiscardStream : public Stream {
 public:
  void Write(std::string_view) override {}
  theme::style::ColorProfile Profile() const override {
    return theme::style::ColorProfile::NoColor;
  }
  bool Discards() const override { return true; }
};

}  // namespace

Stream& Stdout() { return console::Current().Stdout(); }

Stream& Stderr() { return console::Current().Stderr(); }

Stream& Console() { return options::RunOptions.Format == "json" ? Stderr() : Stdout(); }

Stream& Discard() {
  static DiscardStream discard;
  return discard;
}

void Fprint(Stream& stream, std::string_view text) {
  if (stream.Discards()) return;
  stream.Write(theme::style::Adapt(text, stream.Profile()));
}

void Fprintln(Stream& stream, std::string_view text) {
  if (stream.Discards()) return;
  stream.Write(theme::style::Adapt(text, stream.Profile()) + "\n");
}

theme::style::ColorProfile StartupStdoutProfile() {
  return console::Current().StartupStdoutProfile();
}

}  // namespace zorv::printer
