#pragma once

#include "storage/configuration/mutable_configuration.h"

namespace zorv::configuration {

// The file content to save when another run may have saved since this run
// read the file: `base` is what this run read (or last wrote), `mine` what it
// holds now, `disk` what the file holds now. Every field this run changed
// comes from `mine`, every other field from `disk`; settings are taken entry
// by entry, trusted URLs URL by URL, so that parallel runs that change
// different settings or trust different servers keep each other's changes.
configurationFile mergeConfiguration(const configurationFile& base, const configurationFile& mine,
                                     const configurationFile& disk);

}  // namespace zorv::configuration
