#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/console/console.h"
#include "terminal/theme/style/color.h"

namespace zorv::printer {

// Console output goes to streams of the run's console.
using Stream = console::Stream;
using BufferStream = console::BufferStream;

// The standard output and error streams of the console bound now (the
// run's, console::Current), and the discarding sink.
Stream& Stdout();
Stream& Stderr();
Stream& Discard();

// Where interactive flows write (prompts and what they echo, selection
// lists, the progress of a login): standard output, or the error stream
// when the JSON format was asked for, so that standard output holds only
// the JSON document (or nothing).
Stream& Console();

// Writes the text, its styling adapted to what the stream can show.
void Fprint(Stream& stream, std::string_view text);
// The same followed by a line break.
void Fprintln(Stream& stream, std::string_view text);

// The colour capability of the console's standard output, detected once
// when first asked.
theme::style::ColorProfile StartupStdoutProfile();

}  // namespace zorv::printer
