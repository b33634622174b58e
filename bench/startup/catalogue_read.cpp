// One run's read of the cached catalogue, as a process of its own: the
// index beside the cache file and the one definition a command run decodes
// (the last command of the catalogue). With --store FILE the served
// catalogue FILE is written in its stored form to CACHE first and the index
// is built.
//
// Usage: zorv_bench_catalogue_read CACHE INDEX
//        zorv_bench_catalogue_read --store SERVED CACHE INDEX
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "command/cache/index.h"
#include "command/encode.h"
#include "command/load.h"
#include "storage/file/io.h"

namespace {

using namespace zorv::command;

bool lastDefinition(const Metadata& metadata) {
  for (auto g = metadata.Groups.rbegin(); g != metadata.Groups.rend(); ++g) {
    for (auto o = g->second.ObjectTypes.rbegin(); o != g->second.ObjectTypes.rend(); ++o) {
      if (!o->second.Commands.empty()) return o->second.Commands.rbegin()->second.Get().ok();
    }
  }
  return false;
}

cache::IndexFiles files(const std::string& cachePath, const std::string& indexPath) {
  return {cachePath, indexPath, [indexPath](std::string_view bytes) {
            (void)zorv::file::WriteFileAtomically(indexPath, bytes);
          }};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--store") {
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream served;
    served << in.rdbuf();
    auto metadata = LoadMetadata(PaddedText(served.str()));
    if (!metadata.ok()) return 1;
    metadata->ETag = "W/\"bench\"";
    metadata->ServerVersion = "1.0";
    auto stored = EncodeMetadata(*metadata);
    if (!stored.ok() || zorv::file::WriteFileAtomically(argv[3], *stored)) return 1;
    return cache::LoadIndexedCatalogue(files(argv[3], argv[4])).ok() ? 0 : 1;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CACHE INDEX\n", argv[0]);
    return 2;
  }
  auto metadata = cache::LoadIndexedCatalogue(files(argv[1], argv[2]));
  if (!metadata.ok() || !lastDefinition(*metadata)) return 1;
  // Leaves without tearing the records down, as a finished run may.
  ::_exit(0);
}
