#pragma once

#include "storage/configuration/mutable_configuration.h"

namespace zorv::configuration {

// The file content to save when another run may have saved since this run
// read the file: `base` is what this run read (or last wrote), `mine` what it
// holds now, `disk` what the file holds now. Every field this run changed
// comes from `mine`, every other field from `disk`; settings are taken entry
// by entry, trusted URLs URL by URL, so that parallel runs that change
// different settings or trust different servers keep each other's changes.
//
// The fields of the login record (server URL, user name, identity provider,
// authentication, target) are taken as `login` says: field by field as above,
// or all of them from one side, so that two logins never leave a record made
// of both.
enum class LoginRecordFrom { EachField, Mine, Disk };
ConfigurationFile MergeConfiguration(const ConfigurationFile& base, const ConfigurationFile& mine,
                                     const ConfigurationFile& disk,
                                     LoginRecordFrom login = LoginRecordFrom::EachField);

// Whether both name the same login: server URL, user name, identity provider
// and authentication (the target may differ).
bool SameLogin(const ConfigurationFile& a, const ConfigurationFile& b);

// Copies the login record (the fields named above) from `from` into `to`.
void CopyLoginRecord(const ConfigurationFile& from, ConfigurationFile& to);

}  // namespace zorv::configuration
