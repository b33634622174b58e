#include "command/cache/index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "command/encode.h"
#include "command/load.h"
#include "platform/files.h"
#include "support/testing/temp_home.h"

namespace zorv::command::cache {
namespace {

using testsupport::TempHome;
using testsupport::WriteFile;

// Aliases, an action without definition, flags, and texts with bytes that a
// line- or space-separated format would trip over.
constexpr const char* kDelivered = R"({"groups": {
  "accounts": {"aliases": ["acc", "a"], "summary": "Accounts\nand more",
    "objectTypes": {
      "subaccount": {"aliases": ["sa"], "actions": {
        "list": {"index": 2, "help": {"summary": "List them", "hidden": true}},
        "get": {"index": 1, "help": {"summary": "12 3 ", "experimental": true},
                "compatibility": {"mode": "compatible", "message": "soon gone"},
                "parameters": {"id": {"keys": ["--id"], "positional": true}}},
        "nothing": null}},
      "": {"actions": {"show": {"help": {"summary": "\u00e9\t"}}}}}},
  "security": {"objectTypes": {"role": {"actions": {"delete": {}}}}}}})";

// The stored form of the delivered catalogue, as the cache file holds it.
std::string storedText(const std::string& etag = "W/\"e 1\"", const std::string& version = "7.1") {
  auto decoded = LoadMetadata(PaddedText(kDelivered));
  EXPECT_TRUE(decoded.ok());
  decoded->ETag = etag;
  decoded->ServerVersion = version;
  return *EncodeMetadata(*decoded);
}

const FileStamp kStamp{1234, 1700000000123456789, 42};

struct Indexed {
  PaddedText file;
  Metadata loaded;
  std::string index;
};

Indexed indexed(const std::string& text, const FileStamp& stamp = kStamp) {
  Indexed out{PaddedText(text), {}, {}};
  auto loaded = LoadMetadata(out.file);
  EXPECT_TRUE(loaded.ok());
  out.loaded = *loaded;
  out.index = EncodeIndex(out.loaded, out.file, stamp).value_or("");
  return out;
}

// Everything lists use, and every definition decoded.
void expectSameCatalogue(const Metadata& actual, const Metadata& expected) {
  EXPECT_EQ(actual.ETag, expected.ETag);
  EXPECT_EQ(actual.ServerVersion, expected.ServerVersion);
  ASSERT_EQ(actual.Groups.size(), expected.Groups.size());
  for (const auto& [name, group] : expected.Groups) {
    const Group& other = actual.Groups.at(name);
    EXPECT_EQ(other.Summary, group.Summary);
    EXPECT_EQ(other.Aliases, group.Aliases);
    ASSERT_EQ(other.ObjectTypes.size(), group.ObjectTypes.size()) << name;
    for (const auto& [typeName, type] : group.ObjectTypes) {
      const ObjectType& otherType = other.ObjectTypes.at(typeName);
      EXPECT_EQ(otherType.Aliases, type.Aliases);
      ASSERT_EQ(otherType.Commands.size(), type.Commands.size());
      for (const auto& [action, command] : type.Commands) {
        const Command& c = otherType.Commands.at(action);
        EXPECT_EQ(c.Summary(), command.Summary()) << action;
        EXPECT_EQ(c.Hidden(), command.Hidden()) << action;
        EXPECT_EQ(c.Experimental(), command.Experimental()) << action;
        EXPECT_EQ(c.Index(), command.Index()) << action;
        EXPECT_EQ(c.CompatibilityMode(), command.CompatibilityMode()) << action;
        EXPECT_TRUE(c == command) << action;
      }
    }
  }
}

TEST(CommandsIndex, DescribesTheCatalogueAndFindsEachDefinitionInTheFile) {
  const Indexed i = indexed(storedText());
  ASSERT_FALSE(i.index.empty());
  const std::optional<Metadata> fromIndex = DecodeIndex(i.index, i.file, kStamp);
  ASSERT_TRUE(fromIndex.has_value());
  expectSameCatalogue(*fromIndex, i.loaded);
  const CommandLookup found = fromIndex->FindCommand("get", "acc/sa");
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.qualifiedType, "accounts/subaccount");
  EXPECT_TRUE(found.definition->Parameters.at("id").Positional);
  EXPECT_EQ(fromIndex->Groups.at("accounts")
                .ObjectTypes.at("subaccount")
                .Commands.at("get")
                .CompatibilityMode(),
            "compatible");
}

// A look-up narrowed to one group finds what the whole catalogue finds:
// a group's own name before another group's alias, the first group in name
// order among those with the alias, the object type by name or alias.
TEST(CommandsIndex, OneGroupFindsWhatTheWholeCatalogueFinds) {
  constexpr const char* kGroups = R"({"groups": {
    "alpha": {"aliases": ["x", "beta"], "objectTypes": {
      "one": {"aliases": ["o"], "actions": {"list": {"index": 1}}}}},
    "beta": {"aliases": ["x"], "objectTypes": {
      "two": {"aliases": ["t"], "actions": {"list": {"index": 2}}}}},
    "gamma": {"aliases": ["y"], "objectTypes": {
      "three": {"actions": {"get": {"index": 3}}}}}}})";
  auto decoded = LoadMetadata(PaddedText(kGroups));
  ASSERT_TRUE(decoded.ok());
  const Indexed i = indexed(*EncodeMetadata(*decoded));
  const std::optional<Metadata> whole = DecodeIndex(i.index, i.file, kStamp);
  ASSERT_TRUE(whole.has_value());
  struct Case {
    const char* action;
    const char* type;
    const char* found;  // the canonical type, or nothing
  };
  for (const Case& c : {Case{"list", "alpha/one", "alpha/one"}, Case{"list", "x/o", "alpha/one"},
                        Case{"list", "beta/two", "beta/two"}, Case{"list", "beta/t", "beta/two"},
                        Case{"list", "x/two", nullptr}, Case{"get", "y/three", "gamma/three"},
                        Case{"get", "gamma", nullptr}, Case{"list", "delta/one", nullptr},
                        Case{"list", "", nullptr}}) {
    const std::string group = SplitQualifiedType(c.type).first;
    const std::optional<Metadata> narrowed = DecodeIndexGroup(i.index, i.file, kStamp, group);
    ASSERT_TRUE(narrowed.has_value()) << c.type;
    EXPECT_EQ(narrowed->ETag, whole->ETag);
    EXPECT_LE(narrowed->Groups.size(), 1u) << c.type;
    const CommandLookup expected = whole->FindCommand(c.action, c.type);
    const CommandLookup actual = narrowed->FindCommand(c.action, c.type);
    EXPECT_EQ(actual.found, c.found != nullptr) << c.type;
    EXPECT_EQ(actual.found, expected.found) << c.type;
    EXPECT_EQ(actual.qualifiedType, expected.qualifiedType) << c.type;
    if (actual.found) {
      EXPECT_EQ(actual.qualifiedType, c.found);
      EXPECT_EQ(actual.definition->Index, expected.definition->Index) << c.type;
    }
  }
  // A damaged index narrows to nothing either.
  for (size_t n = 0; n < i.index.size(); ++n) {
    EXPECT_FALSE(DecodeIndexGroup(i.index.substr(0, n), i.file, kStamp, "beta").has_value()) << n;
  }
}

// Made from where the definitions went while the catalogue was written in
// parts, the index is the one made by reading the written text.
TEST(CommandsIndex, FromThePlacesOfTheWrittenDefinitionsIsTheSameIndex) {
  std::string delivered = kDelivered;
  delivered.insert(1, R"("etag": "W/\"e 1\"", "serverVersion": "7.1", )");
  auto served = LoadMetadata(PaddedText(delivered));
  ASSERT_TRUE(served.ok());
  std::string text;
  std::vector<TextPlace> places;
  ASSERT_FALSE(StreamServedMetadata(
      *served, [&](std::string_view part) { text.append(part); }, &places));
  ASSERT_EQ(text, storedText());
  const FileStamp stamp{text.size(), 1700000000123456789, 42};
  const std::optional<std::string> index = EncodeIndexOfWritten(*served, places, stamp);
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, indexed(text, stamp).index);

  // Places that do not fit the catalogue or the file make no index.
  std::vector<TextPlace> fewer(places.begin(), places.end() - 1);
  EXPECT_FALSE(EncodeIndexOfWritten(*served, fewer, stamp));
  std::vector<TextPlace> more = places;
  more.push_back(places.back());
  EXPECT_FALSE(EncodeIndexOfWritten(*served, more, stamp));
  std::vector<TextPlace> outside = places;
  outside.back().offset = text.size();
  EXPECT_FALSE(EncodeIndexOfWritten(*served, outside, stamp));
}

TEST(CommandsIndex, BelongsToOneVersionOfTheFileOnly) {
  const Indexed i = indexed(storedText());
  for (const FileStamp& other : {FileStamp{1235, kStamp.modifiedNs, kStamp.inode},
                                 FileStamp{kStamp.size, kStamp.modifiedNs + 1, kStamp.inode},
                                 FileStamp{kStamp.size, kStamp.modifiedNs, kStamp.inode + 1}}) {
    EXPECT_FALSE(DecodeIndex(i.index, i.file, other).has_value());
  }
  // The same stamp on a file with another entity tag or server version.
  for (const std::string& text : {storedText("W/\"e 2\""), storedText("W/\"e 1\"", "7.2")}) {
    EXPECT_FALSE(DecodeIndex(i.index, PaddedText(text), kStamp).has_value());
  }
}

TEST(CommandsIndex, ADamagedIndexIsNoIndex) {
  const Indexed i = indexed(storedText());
  // Every truncation, and every byte changed to one that breaks the format.
  for (size_t n = 0; n < i.index.size(); ++n) {
    EXPECT_FALSE(DecodeIndex(i.index.substr(0, n), i.file, kStamp).has_value()) << n;
  }
  for (size_t at = 0; at < i.index.size(); ++at) {
    std::string damaged = i.index;
    damaged[at] = damaged[at] == 'x' ? 'y' : 'x';
    // Whatever it decodes to, nothing points outside the file.
    if (auto m = DecodeIndex(damaged, i.file, kStamp)) {
      for (const auto& [g, group] : m->Groups) {
        for (const auto& [t, type] : group.ObjectTypes) {
          for (const auto& [a, command] : type.Commands) (void)command.Get();
        }
      }
    }
  }
  EXPECT_FALSE(DecodeIndex(i.index + "x", i.file, kStamp).has_value());
  // Offsets beyond the end of a shorter file with the same start.
  const std::string shorter = storedText().substr(0, 200);
  EXPECT_FALSE(DecodeIndex(i.index, PaddedText(shorter), kStamp).has_value());
}

TEST(CommandsIndex, OnlyTheWrittenFormCanBeIndexed) {
  PaddedText delivered{std::string(kDelivered)};
  auto loaded = LoadMetadata(delivered);
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(EncodeIndex(*loaded, delivered, kStamp).has_value());
}

class IndexedCatalogue : public ::testing::Test {
 protected:
  IndexFiles files() {
    return {home_.path("cache/commands.json"), home_.path("cache/commands.index"),
            [this](std::string_view bytes) {
              ++indexWrites_;
              WriteFile(home_.path("cache/commands.index"), std::string(bytes));
            }};
  }
  TempHome home_;
  int indexWrites_ = 0;
};

TEST_F(IndexedCatalogue, IsBuiltOnceAndRebuiltWhenTheFileChanges) {
  WriteFile(files().cachePath, storedText());
  auto first = LoadIndexedCatalogue(files());
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(indexWrites_, 1);
  auto second = LoadIndexedCatalogue(files());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(indexWrites_, 1);
  expectSameCatalogue(*second, *first);

  // A new file (renamed over the old one, as the cache is written).
  const std::string fresh = home_.path("cache/fresh");
  WriteFile(fresh, storedText("W/\"e 2\""));
  std::error_code renamed;
  std::filesystem::rename(fresh, files().cachePath, renamed);
  ASSERT_FALSE(renamed) << renamed.message();
  auto third = LoadIndexedCatalogue(files());
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(third->ETag, "W/\"e 2\"");
  EXPECT_EQ(indexWrites_, 2);

  // A damaged index file is replaced, and the new one serves the next run.
  WriteFile(files().indexPath, "zorv commands index 2\n12");
  EXPECT_TRUE(LoadIndexedCatalogue(files()).ok());
  EXPECT_EQ(indexWrites_, 3);
  EXPECT_TRUE(LoadIndexedCatalogue(files()).ok());
  EXPECT_EQ(indexWrites_, 3);
}

// The index made from the text just written serves the next run as one
// made from the file; a file that changed meanwhile gets none.
TEST_F(IndexedCatalogue, IsMadeFromTheWrittenTextWithoutReadingTheFile) {
  const std::string text = storedText();
  WriteFile(files().cachePath, text);
  const PaddedText written(text);
  IndexWrittenCatalogue(files(), written, *LoadMetadata(written));
  EXPECT_EQ(indexWrites_, 1);
  auto read = LoadIndexedCatalogue(files());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(indexWrites_, 1);
  const Indexed fromFile = indexed(text);
  expectSameCatalogue(*read, fromFile.loaded);

  WriteFile(files().cachePath, storedText("W/\"another\""));
  IndexWrittenCatalogue(files(), written, *LoadMetadata(written));
  EXPECT_EQ(indexWrites_, 1);
}

// An index of many pages (which is mapped rather than read) serves the
// look-up of one group as the whole catalogue does, and is not rebuilt.
TEST_F(IndexedCatalogue, ALargeIndexServesOneGroupAsTheWholeOne) {
  std::string served = R"({"groups": {)";
  for (int g = 0; g < 600; ++g) {
    const std::string n = std::to_string(g);
    if (g > 0) served += ',';
    served += R"("group)" + n + R"(": {"aliases": ["g)" + n + R"("], "summary": "Group )" + n +
              R"(", "objectTypes": {"thing": {"actions": {"list": {"index": )" + n +
              R"(, "help": {"summary": "List the things of group )" + n +
              R"("}}, "get": {"help": {"summary": "Get one"}}}}}})";
  }
  served += "}}";
  auto decoded = LoadMetadata(PaddedText(served));
  ASSERT_TRUE(decoded.ok());
  WriteFile(files().cachePath, *EncodeMetadata(*decoded));
  const auto whole = LoadIndexedCatalogue(files());
  ASSERT_TRUE(whole.ok());
  ASSERT_EQ(indexWrites_, 1);
  platform::FileInfo info;
  ASSERT_FALSE(platform::GetFileInfo(files().indexPath, info));
  EXPECT_GT(info.size, 64u * 1024);
  for (const char* type : {"group0/thing", "g0/thing", "group599/thing", "g217/thing"}) {
    const auto narrowed = LoadIndexedCatalogueGroup(files(), SplitQualifiedType(type).first);
    ASSERT_TRUE(narrowed.ok()) << type;
    EXPECT_EQ(narrowed->Groups.size(), 1u) << type;
    const CommandLookup expected = whole->FindCommand("list", type);
    const CommandLookup actual = narrowed->FindCommand("list", type);
    ASSERT_TRUE(actual.found) << type;
    EXPECT_EQ(actual.qualifiedType, expected.qualifiedType);
    EXPECT_EQ(actual.definition->Index, expected.definition->Index);
  }
  EXPECT_EQ(indexWrites_, 1);
}

TEST_F(IndexedCatalogue, ErrorsOfTheCacheFileAreItsOwn) {
  auto missing = LoadIndexedCatalogue(files());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Message(),
            "Could not read commands cache. Reason: File does not exist. File: " +
                platform::SystemPathForm(files().cachePath));
  WriteFile(files().cachePath, "{\"ETag\":");
  auto broken = LoadIndexedCatalogue(files());
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().Message(), "Could not unmarshal metadata json");
  EXPECT_EQ(indexWrites_, 0);
}

}  // namespace
}  // namespace zorv::command::cache
