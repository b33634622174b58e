#include "storage/configuration/secret_library.h"

#include <optional>

#include "platform/library.h"

namespace zorv::configuration {
namespace {

// The shared object of libsecret 0.20 and later (the soname of its ABI).
constexpr const char* kLibrary = "libsecret-1.so.0";

struct Loaded {
  std::optional<SecretLibrary> library;
  std::string failure;
};

// Looks a function up in the library and, through it, in the GLib libraries
// it depends on.
template <typename F>
bool resolve(const platform::Library& handle, const char* name, F& out, std::string& failure) {
  std::string ignored;
  void* symbol = handle.Symbol(name, ignored);
  if (symbol == nullptr) {
    failure = std::string(kLibrary) + ": " + name + " not found";
    return false;
  }
  out = reinterpret_cast<F>(symbol);
  return true;
}

Loaded load() {
  Loaded loaded;
  // Kept loaded for the rest of the process: GLib does not support being
  // unloaded.
  platform::Library handle;
  if (!platform::Library::Open(kLibrary, handle, loaded.failure, true)) {
    if (loaded.failure.empty()) loaded.failure = kLibrary;
    return loaded;
  }
  SecretLibrary l{};
  std::string& f = loaded.failure;
  if (resolve(handle, "secret_password_store_sync", l.passwordStoreSync, f) &&
      resolve(handle, "secret_password_lookup_sync", l.passwordLookupSync, f) &&
      resolve(handle, "secret_password_clear_sync", l.passwordClearSync, f) &&
      resolve(handle, "secret_password_free", l.passwordFree, f) &&
      resolve(handle, "secret_service_get_sync", l.serviceGetSync, f) &&
      resolve(handle, "secret_collection_for_alias_sync", l.collectionForAliasSync, f) &&
      resolve(handle, "secret_collection_get_locked", l.collectionGetLocked, f) &&
      resolve(handle, "g_object_unref", l.objectUnref, f) &&
      resolve(handle, "g_error_free", l.errorFree, f)) {
    loaded.library = l;
  }
  return loaded;
}

}  // namespace

const SecretLibrary* LoadSecretLibrary(std::string& failure) {
  static const Loaded loaded = load();
  failure = loaded.failure;
  return loaded.library ? &*loaded.library : nullptr;
}

}  // namespace zorv::configuration
