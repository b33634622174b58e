#pragma once

#include "command/cache/cache.h"
#include "protocol/http_client.h"
#include "storage/configuration/configuration.h"
#include "terminal/console/console.h"

// What one run hands down to the code that reaches outside the process,
// instead of process-wide setters: app::Run makes the context once, after the
// configuration is loaded, and passes it to the dispatch, which passes it to
// the help pages, the completion answers, the client commands and the server
// command run; unit tests make their own. The configuration carries the file
// locations it was loaded from (Reader::Files). What stays process-wide is
// what start-up sets once and the rest only reads: the run options, the
// trace, the theme, and the values start-up fixes for the forms without
// arguments that the printer, the prompts and the loaded configuration keep
// (the bound console, this run's file locations and loaded configuration).
namespace zorv::run {

struct Context {
  // The configuration loaded at start; the client commands save through it.
  configuration::ReadWriter& configuration;
  // The command catalogue of this run through the commands cache: the cache
  // file is read at most once, and every later caller gets the same
  // catalogue or the one stored since.
  command::cache::MetadataCache& metadata;
  // How the requests reach the server: the transport (libcurl with its
  // limits) and the clock of the retry logic.
  protocol::Connection connection;
  // The console of the run: its standard streams and descriptors and what
  // its terminal can show. The printer, the prompts and the theme use it
  // through console::Current, to which app::Run binds it.
  console::Console& console;
};

}  // namespace zorv::run
