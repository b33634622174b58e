#pragma once

#include <libsecret/secret.h>

#include <string>

// libsecret (with its GLib stack) is loaded when the credential store is
// first used, not when the program starts: most runs never need the session,
// and the program works without libsecret installed (sessions then go to
// the session file). Only the types and constants of its headers are used
// at build time; the functions come from the loaded library.
namespace zorv::configuration {

// The functions of libsecret and GLib that the credential store calls.
struct SecretLibrary {
  gboolean (*passwordStoreSync)(const SecretSchema*, const gchar*, const gchar*, const gchar*,
                                GCancellable*, GError**, ...);
  gchar* (*passwordLookupSync)(const SecretSchema*, GCancellable*, GError**, ...);
  gboolean (*passwordClearSync)(const SecretSchema*, GCancellable*, GError**, ...);
  void (*passwordFree)(gchar*);
  SecretService* (*serviceGetSync)(SecretServiceFlags, GCancellable*, GError**);
  SecretCollection* (*collectionForAliasSync)(SecretService*, const gchar*, SecretCollectionFlags,
                                              GCancellable*, GError**);
  gboolean (*collectionGetLocked)(SecretCollection*);
  void (*objectUnref)(gpointer);
  void (*errorFree)(GError*);
};

// The loaded library, loaded on the first call; nullptr when it cannot be
// loaded, and then `failure` says which library or function is missing
// and why (the same on every call).
const SecretLibrary* LoadSecretLibrary(std::string& failure);

}  // namespace zorv::configuration
