#pragma once

#include <string>
#include <vector>

#include "storage/configuration/records.h"
#include "support/usererr/usererr.h"

// Decoding the account hierarchies of the target endpoints straight from
// the answer's text, without a generic JSON tree in between: an answer of a
// large organisation holds thousands of nodes. The rules are those of the
// configuration records: keys match the field names regardless of letter
// case, unknown keys are ignored, null leaves a field empty, a value of the
// wrong kind is an error naming the field.
namespace zorv::clientcommands {

// Nodes nested deeper than this are refused rather than walked.
inline constexpr int kMaxHierarchyDepth = 256;

usererr::Result<configuration::NodeHierarchy> DecodeNodeHierarchy(const std::string& body);
usererr::Result<std::vector<configuration::NodeHierarchy>> DecodeNodeHierarchyList(
    const std::string& body);

}  // namespace zorv::clientcommands
