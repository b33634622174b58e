#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Keeping secrets (passwords, session identifiers, JWTs) out of places they
// would outlive their use: memory given back without being cleared, and core
// files of a process that crashed or was ended by a signal.
namespace zorv::secrets {

// Overwrites every byte the text's buffer holds, also beyond its length (what
// was erased or dropped before), in a way the compiler does not leave out,
// and leaves the text empty. The buffer itself stays with the text.
void Wipe(std::string& text);

// Appends a byte to a text that holds a secret. When the buffer has to grow,
// the secret is moved into a larger one and the old buffer is wiped before it
// is given back, so that no copy stays behind in freed memory.
void AppendWiping(std::string& text, char c);
void AppendWiping(std::string& text, std::string_view more);

// Overwrites the bytes in a way the compiler does not leave out.
void WipeBytes(void* data, size_t size);

// Makes the rest of the run not dumpable: no core file is written for it,
// whatever signal ends it, and other processes of the user cannot read its
// memory. The change ends with the process (a program it starts is not
// affected). False when the system refused.
bool KeepOutOfCoreDumps();

// Whether the process is kept out of core dumps (on Windows always: it
// writes none unless the user set up crash dumps).
bool KeptOutOfCoreDumps();

}  // namespace zorv::secrets
