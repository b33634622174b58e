#include "format/jsonutil/jqlib/jqlib.h"

#include <cstdlib>
#include <string>

#include "platform/library.h"
#include "platform/streams.h"
#include "support/localize/localize.h"

extern "C" {
#include <jq.h>
}

// The functions of libjq that zorv calls, each forwarding to the library,
// which is loaded on the first call.
#define ZORV_JQ_FUNCTIONS(X)     \
  X(jq_compile)                  \
  X(jq_init)                     \
  X(jq_next)                     \
  X(jq_set_debug_cb)             \
  X(jq_set_error_cb)             \
  X(jq_set_input_cb)             \
  X(jq_set_nomem_handler)        \
  X(jq_start)                    \
  X(jq_teardown)                 \
  X(jv_array)                    \
  X(jv_array_append)             \
  X(jv_array_concat)             \
  X(jv_array_get)                \
  X(jv_array_length)             \
  X(jv_array_sized)              \
  X(jv_cmp)                      \
  X(jv_copy)                     \
  X(jv_dump_string)              \
  X(jv_equal)                    \
  X(jv_false)                    \
  X(jv_free)                     \
  X(jv_get_kind)                 \
  X(jv_identical)                \
  X(jv_invalid)                  \
  X(jv_invalid_get_msg)          \
  X(jv_invalid_has_msg)          \
  X(jv_keys)                     \
  X(jv_nomem_handler)            \
  X(jv_null)                     \
  X(jv_number)                   \
  X(jv_number_value)             \
  X(jv_object)                   \
  X(jv_object_get)               \
  X(jv_object_iter)              \
  X(jv_object_iter_key)          \
  X(jv_object_iter_next)         \
  X(jv_object_iter_valid)        \
  X(jv_object_iter_value)        \
  X(jv_object_length)            \
  X(jv_object_merge)             \
  X(jv_object_merge_recursive)   \
  X(jv_object_set)               \
  X(jv_string)                   \
  X(jv_string_concat)            \
  X(jv_string_length_bytes)      \
  X(jv_string_length_codepoints) \
  X(jv_string_sized)             \
  X(jv_string_value)             \
  X(jv_true)

namespace zorv::format::jsonutil {
namespace {

enum class Slot {
#define ZORV_JQ_SLOT(name) name,
  ZORV_JQ_FUNCTIONS(ZORV_JQ_SLOT)
#undef ZORV_JQ_SLOT
      Count
};

constexpr const char* kNames[] = {
#define ZORV_JQ_NAME(name) #name,
    ZORV_JQ_FUNCTIONS(ZORV_JQ_NAME)
#undef ZORV_JQ_NAME
};

struct Library {
  bool tried = false;
  std::string error;  // empty when loaded
  void* functions[static_cast<int>(Slot::Count)] = {};
};

Library& library() {
  static Library l;
  return l;
}

// Loads the library and resolves every function; the reason when it fails.
std::string load(const char* soname, Library& l) {
  platform::Library loaded;
  std::string why;
  if (!platform::Library::Open(soname, loaded, why, true)) return why.empty() ? soname : why;
  for (int i = 0; i < static_cast<int>(Slot::Count); ++i) {
    l.functions[i] = loaded.Symbol(kNames[i], why);
    if (l.functions[i] == nullptr) return why;
  }
  return {};
}

void* resolved(Slot slot) {
  Library& l = library();
  if (!l.tried) {
    l.tried = true;
    l.error = load(kJqLibrary, l);
  }
  if (!l.error.empty()) {
    // Nothing of a run that needs JSON values can go on without them.
    const std::string text =
        localize::Sprintf(localize::JsonutilErrorLibraryMissing, kJqLibrary, l.error) + "\n";
    platform::WriteAll(platform::kStderr, text);
    std::_Exit(1);
  }
  return l.functions[static_cast<int>(slot)];
}

}  // namespace

std::string JqLibraryError(const char* soname) {
  Library l;
  return load(soname, l);
}

bool JqLibraryLoaded() { return library().tried && library().error.empty(); }

}  // namespace zorv::format::jsonutil

using zorv::format::jsonutil::resolved;
using Slot = zorv::format::jsonutil::Slot;

extern "C" {
int jq_compile(jq_state* a0, const char* a1) {
  return reinterpret_cast<decltype(&::jq_compile)>(resolved(Slot::jq_compile))(a0, a1);
}
jq_state* jq_init(void) {
  return reinterpret_cast<decltype(&::jq_init)>(resolved(Slot::jq_init))();
}
jv jq_next(jq_state* a0) {
  return reinterpret_cast<decltype(&::jq_next)>(resolved(Slot::jq_next))(a0);
}
void jq_set_debug_cb(jq_state* a0, jq_msg_cb a1, void* a2) {
  reinterpret_cast<decltype(&::jq_set_debug_cb)>(resolved(Slot::jq_set_debug_cb))(a0, a1, a2);
}
void jq_set_error_cb(jq_state* a0, jq_msg_cb a1, void* a2) {
  reinterpret_cast<decltype(&::jq_set_error_cb)>(resolved(Slot::jq_set_error_cb))(a0, a1, a2);
}
void jq_set_input_cb(jq_state* a0, jq_input_cb a1, void* a2) {
  reinterpret_cast<decltype(&::jq_set_input_cb)>(resolved(Slot::jq_set_input_cb))(a0, a1, a2);
}
void jq_set_nomem_handler(jq_state* a0, void (*a1)(void*), void* a2) {
  reinterpret_cast<decltype(&::jq_set_nomem_handler)>(resolved(Slot::jq_set_nomem_handler))(a0, a1,
                                                                                            a2);
}
void jq_start(jq_state* a0, jv a1, int a2) {
  reinterpret_cast<decltype(&::jq_start)>(resolved(Slot::jq_start))(a0, a1, a2);
}
void jq_teardown(jq_state** a0) {
  reinterpret_cast<decltype(&::jq_teardown)>(resolved(Slot::jq_teardown))(a0);
}
jv jv_array(void) { return reinterpret_cast<decltype(&::jv_array)>(resolved(Slot::jv_array))(); }
jv jv_array_append(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_array_append)>(resolved(Slot::jv_array_append))(a0, a1);
}
jv jv_array_concat(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_array_concat)>(resolved(Slot::jv_array_concat))(a0, a1);
}
jv jv_array_get(jv a0, int a1) {
  return reinterpret_cast<decltype(&::jv_array_get)>(resolved(Slot::jv_array_get))(a0, a1);
}
int jv_array_length(jv a0) {
  return reinterpret_cast<decltype(&::jv_array_length)>(resolved(Slot::jv_array_length))(a0);
}
jv jv_array_sized(int a0) {
  return reinterpret_cast<decltype(&::jv_array_sized)>(resolved(Slot::jv_array_sized))(a0);
}
int jv_cmp(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_cmp)>(resolved(Slot::jv_cmp))(a0, a1);
}
jv jv_copy(jv a0) { return reinterpret_cast<decltype(&::jv_copy)>(resolved(Slot::jv_copy))(a0); }
jv jv_dump_string(jv a0, int a1) {
  return reinterpret_cast<decltype(&::jv_dump_string)>(resolved(Slot::jv_dump_string))(a0, a1);
}
int jv_equal(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_equal)>(resolved(Slot::jv_equal))(a0, a1);
}
jv jv_false(void) { return reinterpret_cast<decltype(&::jv_false)>(resolved(Slot::jv_false))(); }
void jv_free(jv a0) { reinterpret_cast<decltype(&::jv_free)>(resolved(Slot::jv_free))(a0); }
jv_kind jv_get_kind(jv a0) {
  return reinterpret_cast<decltype(&::jv_get_kind)>(resolved(Slot::jv_get_kind))(a0);
}
int jv_identical(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_identical)>(resolved(Slot::jv_identical))(a0, a1);
}
jv jv_invalid(void) {
  return reinterpret_cast<decltype(&::jv_invalid)>(resolved(Slot::jv_invalid))();
}
jv jv_invalid_get_msg(jv a0) {
  return reinterpret_cast<decltype(&::jv_invalid_get_msg)>(resolved(Slot::jv_invalid_get_msg))(a0);
}
int jv_invalid_has_msg(jv a0) {
  return reinterpret_cast<decltype(&::jv_invalid_has_msg)>(resolved(Slot::jv_invalid_has_msg))(a0);
}
jv jv_keys(jv a0) { return reinterpret_cast<decltype(&::jv_keys)>(resolved(Slot::jv_keys))(a0); }
void jv_nomem_handler(jv_nomem_handler_f a0, void* a1) {
  reinterpret_cast<decltype(&::jv_nomem_handler)>(resolved(Slot::jv_nomem_handler))(a0, a1);
}
jv jv_null(void) { return reinterpret_cast<decltype(&::jv_null)>(resolved(Slot::jv_null))(); }
jv jv_number(double a0) {
  return reinterpret_cast<decltype(&::jv_number)>(resolved(Slot::jv_number))(a0);
}
double jv_number_value(jv a0) {
  return reinterpret_cast<decltype(&::jv_number_value)>(resolved(Slot::jv_number_value))(a0);
}
jv jv_object(void) { return reinterpret_cast<decltype(&::jv_object)>(resolved(Slot::jv_object))(); }
jv jv_object_get(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_object_get)>(resolved(Slot::jv_object_get))(a0, a1);
}
int jv_object_iter(jv a0) {
  return reinterpret_cast<decltype(&::jv_object_iter)>(resolved(Slot::jv_object_iter))(a0);
}
jv jv_object_iter_key(jv a0, int a1) {
  return reinterpret_cast<decltype(&::jv_object_iter_key)>(resolved(Slot::jv_object_iter_key))(a0,
                                                                                               a1);
}
int jv_object_iter_next(jv a0, int a1) {
  return reinterpret_cast<decltype(&::jv_object_iter_next)>(resolved(Slot::jv_object_iter_next))(
      a0, a1);
}
int jv_object_iter_valid(jv a0, int a1) {
  return reinterpret_cast<decltype(&::jv_object_iter_valid)>(resolved(Slot::jv_object_iter_valid))(
      a0, a1);
}
jv jv_object_iter_value(jv a0, int a1) {
  return reinterpret_cast<decltype(&::jv_object_iter_value)>(resolved(Slot::jv_object_iter_value))(
      a0, a1);
}
int jv_object_length(jv a0) {
  return reinterpret_cast<decltype(&::jv_object_length)>(resolved(Slot::jv_object_length))(a0);
}
jv jv_object_merge(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_object_merge)>(resolved(Slot::jv_object_merge))(a0, a1);
}
jv jv_object_merge_recursive(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_object_merge_recursive)>(
      resolved(Slot::jv_object_merge_recursive))(a0, a1);
}
jv jv_object_set(jv a0, jv a1, jv a2) {
  return reinterpret_cast<decltype(&::jv_object_set)>(resolved(Slot::jv_object_set))(a0, a1, a2);
}
jv jv_string(const char* a0) {
  return reinterpret_cast<decltype(&::jv_string)>(resolved(Slot::jv_string))(a0);
}
jv jv_string_concat(jv a0, jv a1) {
  return reinterpret_cast<decltype(&::jv_string_concat)>(resolved(Slot::jv_string_concat))(a0, a1);
}
int jv_string_length_bytes(jv a0) {
  return reinterpret_cast<decltype(&::jv_string_length_bytes)>(
      resolved(Slot::jv_string_length_bytes))(a0);
}
int jv_string_length_codepoints(jv a0) {
  return reinterpret_cast<decltype(&::jv_string_length_codepoints)>(
      resolved(Slot::jv_string_length_codepoints))(a0);
}
jv jv_string_sized(const char* a0, int a1) {
  return reinterpret_cast<decltype(&::jv_string_sized)>(resolved(Slot::jv_string_sized))(a0, a1);
}
const char* jv_string_value(jv a0) {
  return reinterpret_cast<decltype(&::jv_string_value)>(resolved(Slot::jv_string_value))(a0);
}
jv jv_true(void) { return reinterpret_cast<decltype(&::jv_true)>(resolved(Slot::jv_true))(); }
}
