#pragma once

#include <string_view>

// The edit distance between two words, for suggesting commands close to what
// was typed.
namespace zorv::help::levenshtein {

// The Levenshtein distance between a and b, counted in Unicode code points of
// their UTF-8 text: the fewest insertions, deletions and substitutions of one
// code point each that turn a into b. A byte that does not belong to a valid
// UTF-8 sequence counts as one code point. Texts of fewer than 32 code points
// are compared without allocating.
int ComputeDistance(std::string_view a, std::string_view b);

}  // namespace zorv::help::levenshtein
