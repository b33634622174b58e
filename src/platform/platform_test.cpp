#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "platform/credentials.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/handle.h"
#include "platform/library.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/startup.h"
#include "platform/streams.h"
#include "platform/system.h"
#include "platform/worker.h"

#if defined(_WIN32)
#include "platform/windows/wide.h"
#endif

namespace zorv::platform {
namespace {

namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    unsigned char b[8];
    ASSERT_TRUE(FillRandom(b, sizeof b));
    std::string name = "zorv-platform-";
    for (unsigned char c : b) name += static_cast<char>('a' + c % 26);
    dir_ = fs::temp_directory_path() / name;
    ASSERT_TRUE(fs::create_directory(dir_));
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

#if !defined(_WIN32)
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFdTest, ClosesOnceOnEveryWayOut) {
  int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  { UniqueFd owner(fd); }
  EXPECT_FALSE(isOpen(fd));

  fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  UniqueFd moved;
  {
    UniqueFd first(fd);
    moved = std::move(first);
    EXPECT_FALSE(first.Valid());
  }
  EXPECT_TRUE(isOpen(fd));
  EXPECT_TRUE(moved.Close());
  EXPECT_FALSE(isOpen(fd));
  EXPECT_TRUE(moved.Close());  // nothing left to close

  fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  UniqueFd released(fd);
  EXPECT_EQ(released.Release(), fd);
  released.Reset();
  EXPECT_TRUE(isOpen(fd));
  ::close(fd);
}

#endif

TEST(RandomTest, FillsWithFreshBytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    unsigned char b[16] = {};
    ASSERT_TRUE(FillRandom(b, sizeof b));
    seen.emplace(reinterpret_cast<const char*>(b), sizeof b);
  }
  EXPECT_EQ(seen.size(), 8U);
}

#if defined(__linux__)
// The flags of the mapping that holds the address `at`, as the kernel lists them.
std::string mappingFlags(std::uintptr_t at) {
  std::ifstream maps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &from, &to) == 2 &&
        line.find(' ') == line.find_first_not_of("0123456789abcdef-")) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}
#endif

TEST(MemoryTest, HugePagesAreAskedForInsideTheBlockOnly) {
  // Blocks of every size, ends that are not on a page boundary, and a block
  // with no whole huge page inside: the content stays as it was.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{3} << 20, (std::size_t{9} << 20) + 123}) {
    std::vector<char> block(size + 1);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
    AdviseHugePages(block.data() + 1, size);
    for (std::size_t i = 0; i < block.size(); ++i) {
      ASSERT_EQ(block[i], static_cast<char>(i * 7)) << size << " at " << i;
    }
  }
#if defined(__linux__)
  if (!fs::exists("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this kernel has no huge pages for ordinary memory";
  }
  // Whole huge pages inside a large block are marked, the page before the
  // first of them (shared with what lies before the block) is not.
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  std::vector<char> large(std::size_t{12} << 20);
  AdviseHugePages(large.data(), large.size());
  const auto first =
      (reinterpret_cast<std::uintptr_t>(large.data()) + kHugePage - 1) & ~(kHugePage - 1);
  EXPECT_NE(mappingFlags(first).find(" hg"), std::string::npos) << mappingFlags(first);
  if (first != reinterpret_cast<std::uintptr_t>(large.data())) {
    EXPECT_EQ(mappingFlags(first - 1).find(" hg"), std::string::npos);
  }
#endif
}

TEST(CalendarTest, UtcBothWaysAndNumbersInTheCLocale) {
  struct Case {
    std::time_t seconds;
    int year, month, day, hour, minute, second;
  } cases[] = {{0, 1970, 1, 1, 0, 0, 0},
               {951782400, 2000, 2, 29, 0, 0, 0},
               {253402300799, 9999, 12, 31, 23, 59, 59}};
  for (const auto& c : cases) {
    std::tm tm{};
    ASSERT_TRUE(UtcTime(c.seconds, tm));
    EXPECT_EQ(tm.tm_year + 1900, c.year);
    EXPECT_EQ(tm.tm_mon + 1, c.month);
    EXPECT_EQ(tm.tm_mday, c.day);
    EXPECT_EQ(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec,
              c.hour * 3600 + c.minute * 60 + c.second);
    EXPECT_EQ(UtcSeconds(tm), c.seconds);
  }
  EXPECT_EQ(ParseDoubleC("1.5e3"), 1500.0);
  EXPECT_EQ(ParseDoubleC("-0.25"), -0.25);
}

TEST(StartupTest, ArgumentsAfterTheProgramName) {
#if !defined(_WIN32)
  char program[] = "zorv";
  char first[] = "list";
  char second[] = "caf\xc3\xa9";
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(Arguments(3, argv), (std::vector<std::string>{"list", "caf\xc3\xa9"}));
  EXPECT_TRUE(Arguments(1, argv).empty());
#else
  // The test program's own command line has no words after its name
  // unless gtest options were given.
  for (const auto& word : Arguments(0, nullptr)) EXPECT_FALSE(word.empty());
#endif
}

TEST(CredentialsTest, GenericCredentialsRoundTrip) {
  const std::string target = "zorv-test.example.com:session:user@example.com";
#if defined(_WIN32)
  ASSERT_TRUE(HasSystemCredentialStore());
  std::string secret;
  DeleteCredential(target);
  EXPECT_EQ(ReadCredential(target, secret), CredentialResult::NotFound);
  const std::string session = "s\xc3\xa9ssion-\x01-\xff";
  ASSERT_EQ(WriteCredential(target, "user@example.com", session), CredentialResult::Ok);
  ASSERT_EQ(ReadCredential(target, secret), CredentialResult::Ok);
  EXPECT_EQ(secret, session);
  ASSERT_EQ(WriteCredential(target, "user@example.com", "second"), CredentialResult::Ok);
  ASSERT_EQ(ReadCredential(target, secret), CredentialResult::Ok);
  EXPECT_EQ(secret, "second");
  EXPECT_EQ(DeleteCredential(target), CredentialResult::Ok);
  EXPECT_EQ(DeleteCredential(target), CredentialResult::NotFound);
  EXPECT_EQ(ReadCredential(target, secret), CredentialResult::NotFound);
#else
  // The Secret Service is reached by the configuration package, not here.
  std::string secret;
  EXPECT_FALSE(HasSystemCredentialStore());
  EXPECT_EQ(WriteCredential(target, "user", "secret"), CredentialResult::Failed);
  EXPECT_EQ(ReadCredential(target, secret), CredentialResult::Failed);
  EXPECT_EQ(DeleteCredential(target), CredentialResult::Failed);
#endif
}

TEST(FoldersTest, TheSystemsOwnFolders) {
  EXPECT_TRUE(IsAbsolutePath(RecordedHomeFolder())) << RecordedHomeFolder();
#if defined(_WIN32)
  const auto config = SystemConfigFolder();
  const auto cache = SystemCacheFolder();
  ASSERT_TRUE(config && cache);
  EXPECT_TRUE(IsAbsolutePath(*config)) << *config;
  EXPECT_NE(config->find("Roaming"), std::string::npos) << *config;
  EXPECT_NE(cache->find("Local"), std::string::npos) << *cache;
  EXPECT_EQ(config->find('\\'), std::string::npos) << *config;
#else
  EXPECT_FALSE(SystemConfigFolder());
  EXPECT_FALSE(SystemCacheFolder());
#endif
}

TEST(EnvironmentTest, NonAsciiValuesRoundTrip) {
  const std::string value = "C:/Users/J\xc3\xb6rg/\xe8\xa8\xad\xe5\xae\x9a \xe2\x98\x83";
  SetEnvironment("ZORV_PLATFORM_TEST_VALUE", value);
  EXPECT_EQ(GetEnvironment("ZORV_PLATFORM_TEST_VALUE"), value);
  UnsetEnvironment("ZORV_PLATFORM_TEST_VALUE");
  EXPECT_EQ(GetEnvironment("ZORV_PLATFORM_TEST_VALUE"), std::nullopt);
}

TEST(SystemTest, NamesAsTheServerKnowsThem) {
#if defined(_WIN32)
  EXPECT_EQ(OSName(), "windows");
#else
  EXPECT_EQ(OSName(), "linux");
#endif
  EXPECT_NE(OSArch(), "unknown");
}

TEST_F(TempDir, FileInfoKindsSizesAndIdentity) {
  std::ofstream(path("a")) << "12345";
  fs::create_directory(path("d"));
  FileInfo a, d;
  ASSERT_FALSE(GetFileInfo(path("a"), a));
  ASSERT_FALSE(GetFileInfo(path("d"), d));
  EXPECT_EQ(a.kind, FileKind::Regular);
  EXPECT_EQ(a.size, 5U);
  EXPECT_EQ(d.kind, FileKind::Directory);
#if !defined(_WIN32)
  fs::create_symlink(path("a"), path("link"));
  FileInfo followed, link;
  ASSERT_FALSE(GetFileInfo(path("link"), followed));
  ASSERT_FALSE(GetFileInfo(path("link"), link, false));
  EXPECT_EQ(link.kind, FileKind::Link);
  EXPECT_EQ(followed.id, a.id);
  EXPECT_NE(link.id, a.id);
#endif
  EXPECT_LE(a.modifiedNs, NowNs());
  EXPECT_GT(a.modifiedNs, NowNs() - std::int64_t{3600} * 1000000000);

  // Replaced by a rename: another identity.
  std::ofstream(path("b")) << "12345";
  fs::rename(path("b"), path("a"));
  FileInfo replaced;
  ASSERT_FALSE(GetFileInfo(path("a"), replaced));
  EXPECT_NE(replaced.id, a.id);

  FileInfo missing;
  EXPECT_EQ(GetFileInfo(path("none"), missing), std::errc::no_such_file_or_directory);
}

TEST_F(TempDir, ListsSortedAndRemoves) {
  for (const char* name : {"c", "a", "b"}) std::ofstream(path(name)) << name;
  fs::create_directory(path("sub"));
  std::vector<std::string> names;
  ASSERT_FALSE(ListDirectory(dir_.string(), names));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "sub"}));
  EXPECT_FALSE(RemoveFile(path("a")));
  EXPECT_TRUE(RemoveFile(path("sub")));
  EXPECT_FALSE(RemoveEmptyFolder(path("sub")));
  EXPECT_EQ(ListDirectory(path("none"), names), std::errc::no_such_file_or_directory);
  ASSERT_FALSE(ListDirectory(dir_.string(), names));
  EXPECT_EQ(names, (std::vector<std::string>{"b", "c"}));
}

TEST_F(TempDir, LockExcludesAnotherProcessUntilReleased) {
  const std::string lockPath = path("x.lock");
  auto lock = std::make_unique<FileLock>();
  ASSERT_FALSE(FileLock::Acquire(lockPath, *lock));
  EXPECT_TRUE(lock->Held());
#if !defined(_WIN32)
  EXPECT_EQ(fs::status(lockPath).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Another process (flock(1), which takes the same kind of lock) is refused
  // while this one holds it, and gets it once it is released.
  const std::vector<std::string> tryLock{"flock", "-n", lockPath, "true"};
  EXPECT_EQ(RunAndCapture(tryLock, std::chrono::seconds(20)).exitStatus, 1);
  lock.reset();
  EXPECT_EQ(RunAndCapture(tryLock, std::chrono::seconds(20)).exitStatus, 0);
#else
  lock.reset();
#endif

  FileLock again;
  EXPECT_FALSE(FileLock::Acquire(lockPath, again));
  EXPECT_TRUE(again.Held());
#if !defined(_WIN32)
  fs::create_symlink(path("elsewhere"), path("link.lock"));
  FileLock refused;
  EXPECT_TRUE(FileLock::Acquire(path("link.lock"), refused));
  EXPECT_FALSE(refused.Held());
  EXPECT_FALSE(fs::exists(path("elsewhere")));
#endif
}

TEST_F(TempDir, MapFileGivesContentWithZeroPadding) {
  struct Case {
    std::string content;
    bool preload;
  } cases[] = {{"", true},
               {"{\"a\":1}", true},
               {std::string(4096, 'x'), false},
               {std::string(10000, 'y'), true}};
  for (const auto& c : cases) {
    std::ofstream(path("f"), std::ios::binary) << c.content;
    FileContent content;
    FileInfo info;
    ASSERT_FALSE(MapFile(path("f"), 64, c.preload, content, info));
    ASSERT_EQ(std::string_view(content.data, content.size), c.content);
    ASSERT_GE(content.readable, c.content.size() + 64);
    for (size_t i = content.size; i < content.readable; ++i) ASSERT_EQ(content.data[i], '\0');
    EXPECT_EQ(info.size, c.content.size());
    FileInfo direct;
    ASSERT_FALSE(GetFileInfo(path("f"), direct));
    EXPECT_EQ(info.id, direct.id);
    EXPECT_EQ(info.modifiedNs, direct.modifiedNs);
  }
  FileContent content;
  FileInfo info;
  EXPECT_EQ(MapFile(dir_.string(), 64, true, content, info), std::errc::is_a_directory);
  EXPECT_EQ(MapFile(path("none"), 64, true, content, info), std::errc::no_such_file_or_directory);
}

// Small files are read and larger ones mapped; either way the content is
// the file's, and what is not a small regular file is refused at once.
TEST_F(TempDir, MapSmallRegularFileGivesTheContentOfSmallRegularFilesOnly) {
  const struct Case {
    std::string content;
    bool given;
  } cases[] = {{"", false},
               {"zorv", true},
               {std::string(64 * 1024, 'a'), true},
               {std::string(64 * 1024 + 1, 'b') + "end", true},
               {std::string(300 * 1024, 'c'), true},
               {std::string(300 * 1024 + 1, 'd'), false}};
  for (const Case& c : cases) {
    std::ofstream(path("f"), std::ios::binary | std::ios::trunc) << c.content;
    FileContent content;
    ASSERT_EQ(MapSmallRegularFile(path("f"), 300 * 1024, content), c.given) << c.content.size();
    if (!c.given) continue;
    ASSERT_EQ(std::string_view(content.data, content.size), c.content);
    EXPECT_EQ(content.readable, c.content.size());
    // The content outlives the name: the file is replaced by renaming.
    const FileContent kept = content;
    fs::rename(path("f"), path("gone"));
    fs::remove(path("gone"));
    EXPECT_EQ(std::string_view(kept.data, kept.size), c.content);
  }
  FileContent content;
  EXPECT_FALSE(MapSmallRegularFile(path("none"), 1024, content));
  EXPECT_FALSE(MapSmallRegularFile(dir_.string(), 1024, content));
#if !defined(_WIN32)
  std::ofstream(path("target"), std::ios::binary) << "x";
  fs::create_symlink(path("target"), path("link"));
  EXPECT_FALSE(MapSmallRegularFile(path("link"), 1024, content));
  // A named pipe without writer: refused without waiting for one.
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(MapSmallRegularFile(path("fifo"), 1024, content));
#endif
}

TEST_F(TempDir, ReplacesWholeFilesAndLeavesNoTemporaryFile) {
  const std::string target = path("config.json");
  bool tempCreated = false;
  ASSERT_FALSE(
      ReplaceWithTemporary(target, "first", ".config.json.tmp-", false, true, tempCreated));
  EXPECT_TRUE(tempCreated);
  ASSERT_FALSE(
      ReplaceWithTemporary(target, "second", ".config.json.tmp-", true, false, tempCreated));
  std::string content;
  ASSERT_FALSE(ReadWholeFile(target, content));
  EXPECT_EQ(content, "second");
  std::vector<std::string> names;
  ASSERT_FALSE(ListDirectory(dir_.string(), names));
  EXPECT_EQ(names, std::vector<std::string>{"config.json"});
  // Keeping the attributes of a file that is not there is an error.
  EXPECT_EQ(ReplaceWithTemporary(path("none"), "x", ".none.tmp-", true, false, tempCreated),
            std::errc::no_such_file_or_directory);
  EXPECT_FALSE(tempCreated);

  EXPECT_TRUE(RewriteIfPlainFile(target, "3"));
  ASSERT_FALSE(ReadWholeFile(target, content));
  EXPECT_EQ(content, "3");
  EXPECT_FALSE(RewriteIfPlainFile(path("none"), "3"));
  EXPECT_FALSE(RewriteExisting(target, "four"));
  ASSERT_FALSE(ReadWholeFile(target, content));
  EXPECT_EQ(content, "four");

  // A stale temporary file goes; others stay.
  std::ofstream(path(".config.json.tmp-abcdef")) << "stale";
  std::ofstream(path("other")) << "kept";
  RemoveUnlockedFiles(dir_.string(), ".config.json.tmp-");
  ASSERT_FALSE(ListDirectory(dir_.string(), names));
  EXPECT_EQ(names, (std::vector<std::string>{"config.json", "other"}));
}

TEST_F(TempDir, ReadsBoundedAndCreatesFoldersAndFiles) {
  std::ofstream(path("small")) << "12345";
  std::string out;
  bool tooLong = true;
  ASSERT_FALSE(ReadBounded(path("small"), 5, true, out, tooLong));
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(out, "12345");
  ASSERT_FALSE(ReadBounded(path("small"), 4, false, out, tooLong));
  EXPECT_TRUE(tooLong);
  EXPECT_EQ(ReadBounded(dir_.string(), 4, false, out, tooLong), std::errc::is_a_directory);
  EXPECT_EQ(ReadBounded(path("none"), 4, false, out, tooLong),
            std::errc::no_such_file_or_directory);

  ASSERT_FALSE(MakeDirectory(path("sub"), true));
  EXPECT_EQ(MakeDirectory(path("sub"), false), std::errc::file_exists);
  ASSERT_FALSE(CreateIfMissing(path("sub/new")));
  std::ofstream(path("sub/new")) << "content";
  ASSERT_FALSE(CreateIfMissing(path("sub/new")));
  ASSERT_FALSE(ReadWholeFile(path("sub/new"), out));
  EXPECT_EQ(out, "content");
  EXPECT_TRUE(MayWrite(path("sub/new")));
  EXPECT_TRUE(MayWrite(path("sub")));
  EXPECT_FALSE(MayWrite(path("none")));
  fs::permissions(path("sub/new"), fs::perms::owner_read);
  EXPECT_FALSE(MayWrite(path("sub/new")));
  fs::permissions(path("sub/new"), fs::perms::owner_read | fs::perms::owner_write);

  const std::string real = RealPath(path("sub/new"));
  EXPECT_TRUE(IsAbsolutePath(real)) << real;
  EXPECT_NE(real.find("sub/new"), std::string::npos) << real;
  EXPECT_EQ(RealPath(path("none")), "");
  EXPECT_EQ(ReplacementTarget(path("sub/new")), path("sub/new"));
  EXPECT_TRUE(IsAbsolutePath(WorkingDirectory()));
}

TEST(PathTest, AbsolutePathsOfTheSystem) {
  struct Case {
    const char* path;
    bool absolute;
  } cases[] = {
#if defined(_WIN32)
    {"C:/Users/x", true},
    {"c:\\x", true},
    {"//server/share", true},
    {"\\\\server\\s", true},
    {"C:x", false},
    {"/x", false},
    {"x/y", false},
#else
    {"/home/x", true},
    {"/", true},
    {"x/y", false},
    {"C:/x", false},
    {"", false},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(PathTest, RootsOfTheSystem) {
  const struct {
    const char* path;
    size_t root;
  } cases[] = {
#if defined(_WIN32)
    {"C:/Users/x", 3},
    {"C:/", 3},
    {"//server/share/dir", 14},
    {"//server/share", 14},
    {"//server", 8},
    {"//?/C:/x", 6},
    {"//?/UNC/server/share/x", 20},
    {"//?/unc/server", 14},
    {"//./pipe/name", 8},
    {"/x", 1},
    {"C:x", 0},
    {"x/y", 0},
#else
    {"/home/x", 1},
    {"//server/share", 1},
    {"x/y", 0},
    {"", 0},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(PathRootLength(c.path), c.root) << c.path;
}

TEST(PathTest, InternalAndSystemForms) {
#if defined(_WIN32)
  EXPECT_EQ(InternalPath("C:\\Users\\J\xc3\xb6rg\\my dir\\config.json"),
            "C:/Users/J\xc3\xb6rg/my dir/config.json");
  EXPECT_EQ(SystemPathForm("C:/Users/x/config.json"), "C:\\Users\\x\\config.json");
  EXPECT_EQ(InternalPath("\\\\server\\share\\dir\\config.json"), "//server/share/dir/config.json");
  EXPECT_EQ(SystemPathForm("//server/share/dir/config.json"),
            "\\\\server\\share\\dir\\config.json");
  EXPECT_EQ(SystemPathForm(InternalPath("\\\\?\\C:\\x")), "\\\\?\\C:\\x");
  // What the file functions hand to Windows: the long form, for a server's
  // share too; a path already in it, or naming a device, as it is.
  const std::pair<std::string, std::wstring> forms[] = {
      {"C:/Users/x", L"\\\\?\\C:\\Users\\x"},
      {"\\\\server\\share\\dir\\file", L"\\\\?\\UNC\\server\\share\\dir\\file"},
      {"//server/share/dir/file", L"\\\\?\\UNC\\server\\share\\dir\\file"},
      // Resolved as Windows resolves a short path: the long form is literal.
      {"C:/a/../b/./c", L"\\\\?\\C:\\b\\c"},
      {"C:\\a\\\\b", L"\\\\?\\C:\\a\\b"},
      {"//server/share/../x", L"\\\\?\\UNC\\server\\share\\x"},
      {"\\\\?\\C:\\x\\y", L"\\\\?\\C:\\x\\y"},
      {"//?/C:/x/y", L"\\\\?\\C:\\x\\y"},
      {"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
      {"\\\\.\\pipe\\name", L"\\\\.\\pipe\\name"},
      {"//./pipe/name", L"\\\\.\\pipe\\name"},
      {"rel/x", L"rel\\x"},
  };
  for (const auto& [path, form] : forms) EXPECT_TRUE(windows::FilePath(path) == form) << path;
#else
  // A backslash is an ordinary character of a POSIX name.
  EXPECT_EQ(InternalPath("/home/x/a\\b"), "/home/x/a\\b");
  EXPECT_EQ(SystemPathForm("/home/x/config.json"), "/home/x/config.json");
#endif
}

#if defined(_WIN32)
TEST(ProcessTest, RunAndCaptureOutputStatusAndTimeOut) {
  RunResult ok = RunAndCapture({"cmd", "/c", "echo a b"}, std::chrono::seconds(60));
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(ok.exitStatus, 0);
  EXPECT_EQ(ok.output, "a b\r\n");
  RunResult failed = RunAndCapture({"cmd", "/c", "exit 3"}, std::chrono::seconds(60));
  EXPECT_FALSE(failed.error);
  EXPECT_EQ(failed.exitStatus, 3);
  RunResult missing = RunAndCapture({"zorv-no-such-program-here"}, std::chrono::seconds(20));
  EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
}
#else
TEST(ProcessTest, RunAndCaptureOutputStatusAndTimeOut) {
  RunResult ok = RunAndCapture({"printf", "%s|", "a b", "c"}, std::chrono::seconds(20));
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(ok.exitStatus, 0);
  EXPECT_EQ(ok.output, "a b|c|");

  RunResult failed =
      RunAndCapture({"sh", "-c", "echo out; echo err >&2; exit 3"}, std::chrono::seconds(20));
  EXPECT_FALSE(failed.error);
  EXPECT_EQ(failed.exitStatus, 3);
  EXPECT_EQ(failed.output, "out\n");

  RunResult slow = RunAndCapture({"sleep", "30"}, std::chrono::milliseconds(200));
  EXPECT_EQ(slow.error, std::errc::timed_out);

  RunResult missing = RunAndCapture({"zorv-no-such-program-here"}, std::chrono::milliseconds(2000));
  EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
}

TEST(ProcessTest, ChildrenInheritNoDescriptor) {
  // Opened without close-on-exec, as a careless library would.
  UniqueFd leaked(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(leaked);
  const std::string probe =
      "test -e /proc/self/fd/" + std::to_string(leaked.Get()) + " && echo inherited || echo closed";
  RunResult r = RunAndCapture({"sh", "-c", probe}, std::chrono::seconds(20));
  EXPECT_EQ(r.output, "closed\n");
}

TEST(ProcessTest, PipeAndClosingInChild) {
  int fds[2];
  ASSERT_FALSE(MakePipe(fds));
  UniqueFd a(fds[0]), b(fds[1]);
  EXPECT_TRUE(::fcntl(a.Get(), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(::fcntl(b.Get(), F_GETFD) & FD_CLOEXEC);
  UniqueFd extra(::open("/dev/null", O_RDONLY));
  const int high = ::dup2(extra.Get(), 200);
  ASSERT_EQ(high, 200);
  const pid_t child = ::fork();
  if (child == 0) {
    CloseDescriptorsFrom(3);
    ::_exit(::fcntl(200, F_GETFD) == -1 && ::fcntl(2, F_GETFD) != -1 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(high);
  EXPECT_GT(AddressSpaceBytes(), 0U);
}

#endif

// Tasks of the worker tests. Where a worker is this program started again
// (Windows), it runs the registered task before the tests' own main.
void echoTask(std::string_view request, int fd) {
  while (!request.empty()) {
    const std::ptrdiff_t n = WriteSome(fd, request.data(), request.size());
    if (n <= 0) ExitWorker(1);
    request.remove_prefix(static_cast<std::size_t>(n));
  }
  ExitWorker(0);
}

void spinTask(std::string_view, int) {
  volatile unsigned long long n = 0;
  for (;;) {
    const unsigned long long next = n + 1;
    n = next;
  }
}

constexpr int kNoMemoryExit = 86;

// Takes memory in blocks it touches, until the system refuses one.
void allocateTask(std::string_view, int) {
  constexpr std::size_t kBlock = 1 << 20;
  void* last = nullptr;
  for (;;) {
    void* block = std::malloc(kBlock);
    if (block == nullptr) ExitWorker(kNoMemoryExit);
    std::memset(block, 1, kBlock);
    std::memcpy(block, &last, sizeof last);  // reachable, so kept
    last = block;
  }
}

[[maybe_unused]] const bool kWorkerTasks = RegisterWorkerTask("test-echo", echoTask) &&
                                           RegisterWorkerTask("test-spin", spinTask) &&
                                           RegisterWorkerTask("test-allocate", allocateTask);

struct WorkerRun {
  std::string data;
  bool timedOut = false;
  bool tooMuch = false;
  WorkerStatus status;
};

WorkerRun runWorker(const char* name, WorkerTask task, const std::string& request,
                    const WorkerLimits& limits, std::size_t maxBytes) {
  WorkerRun run;
  Worker worker;
  const std::error_code ec = Worker::Start(
      limits, [&](int fd) { task(request, fd); }, name, [&] { return request; }, worker);
  EXPECT_FALSE(ec) << ec.message();
  if (ec) return run;
  worker.Read(std::chrono::steady_clock::now() + std::chrono::seconds(60), maxBytes, run.data,
              run.timedOut, run.tooMuch);
  run.status = worker.Wait(run.timedOut || run.tooMuch);
  return run;
}

TEST(WorkerTest, GivesBackWhatItWritesWithinTheOutputBudget) {
  WorkerLimits limits;
  limits.cpuSeconds = 30;
  std::string request;
  for (int i = 0; request.size() < (3 << 20); ++i) request += std::to_string(i) + "\n\r\x1a";
  const WorkerRun whole = runWorker("test-echo", echoTask, request, limits, 8 << 20);
  EXPECT_FALSE(whole.timedOut);
  EXPECT_FALSE(whole.tooMuch);
  EXPECT_TRUE(whole.status.exited);
  EXPECT_EQ(whole.status.exitCode, 0);
  EXPECT_TRUE(whole.data == request) << whole.data.size() << " of " << request.size();

  const WorkerRun cut = runWorker("test-echo", echoTask, request, limits, 1 << 20);
  EXPECT_TRUE(cut.tooMuch);
  EXPECT_GT(cut.data.size(), 1U << 20);
  EXPECT_EQ(cut.data.substr(0, 1000), request.substr(0, 1000));
}

TEST(WorkerTest, EndsAtItsProcessorTimeOrMemory) {
  WorkerLimits cpu;
  cpu.cpuSeconds = 1;
  const WorkerRun spun = runWorker("test-spin", spinTask, "", cpu, 1 << 20);
  EXPECT_FALSE(spun.timedOut);
  EXPECT_TRUE(spun.status.outOfCpu);
  EXPECT_FALSE(spun.status.exited);

  if (kBuiltWithAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer's allocator does not stop at a memory limit of the process";
  }
  WorkerLimits memory;
  memory.cpuSeconds = 30;
  memory.memoryBytes = std::size_t{64} << 20;
  const WorkerRun grown = runWorker("test-allocate", allocateTask, "", memory, 1 << 20);
  EXPECT_FALSE(grown.timedOut);
  EXPECT_FALSE(grown.status.outOfCpu);
  // The system refused an allocation, or (where it does not hold the worker
  // to the limit itself) the parent saw it go over and ended it.
  EXPECT_TRUE(grown.status.outOfMemory ||
              (grown.status.exited && grown.status.exitCode == kNoMemoryExit))
      << grown.status.exitCode << " " << grown.status.signalText;
}

TEST(ProcessTest, WindowsCommandLineQuoting) {
  struct Case {
    std::vector<std::string> argv;
    const char* line;
  } cases[] = {
      {{"rundll32", "url.dll,FileProtocolHandler", "https://h/p?a=1&b=2"},
       "rundll32 url.dll,FileProtocolHandler https://h/p?a=1&b=2"},
      {{"C:\\Program Files\\x.exe", ""}, "\"C:\\Program Files\\x.exe\" \"\""},
      {{"a\"b", "c\\\"d", "e f\\"}, "\"a\\\"b\" \"c\\\\\\\"d\" \"e f\\\\\""},
      {{"back\\slash"}, "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsCommandLine(c.argv), c.line);
}

TEST(LibraryTest, OpensAndNamesWhatIsMissing) {
#if defined(_WIN32)
  const char* present = "kernel32.dll";
  const char* function = "GetTickCount";
  const char* absent = "zorv-missing-9.dll";
#else
  const char* present = "libc.so.6";
  const char* function = "strlen";
  const char* absent = "libzorv-missing.so.9";
#endif
  Library lib;
  std::string error;
  ASSERT_TRUE(Library::Open(present, lib, error)) << error;
  EXPECT_NE(lib.Symbol(function, error), nullptr);
  EXPECT_EQ(lib.Symbol("zorv_no_such_symbol", error), nullptr);
  EXPECT_NE(error.find("zorv_no_such_symbol"), std::string::npos);
  Library none;
  error.clear();
  EXPECT_FALSE(Library::Open(absent, none, error));
  EXPECT_FALSE(error.empty());
#if !defined(_WIN32)
  EXPECT_NE(error.find(absent), std::string::npos);
#endif
}

}  // namespace
}  // namespace zorv::platform
