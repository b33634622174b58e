# Writes a C++ file holding the shipped seed and catalogue as string literals.
file(READ "${SEED}" seed)
file(READ "${CATALOGUE}" catalogue)
foreach(text IN ITEMS seed catalogue)
  string(FIND "${${text}}" ")zorvseed\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${text} holds the literal delimiter")
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from sandbox/seed/ by embed_seed.cmake.
#include <string_view>

#include \"seed.h\"

namespace zorv::sandbox {

std::string_view ShippedSeed() {
  static constexpr std::string_view text = R\"zorvseed(${seed})zorvseed\";
  return text;
}

std::string_view ShippedCatalogue() {
  static constexpr std::string_view text = R\"zorvseed(${catalogue})zorvseed\";
  return text;
}

}  // namespace zorv::sandbox
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
