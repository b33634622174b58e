#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "harness.h"

namespace zorv::e2e {
namespace {

// The cache folder of a configuration file: the first half of the SHA-256
// digest of its path in hexadecimal.
std::string cacheFolderOf(const TempHome& home) {
  const std::string path = home.ConfigFile();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(path.data(), path.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < 16; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xf]);
  }
  return home.CacheHome() + "/Ostrel/zorv/" + hex;
}

unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The variables of the private D-Bus session of tests/keyring/with-keyring.sh.
std::map<std::string, std::string> keyringBus() {
  std::map<std::string, std::string> vars;
  for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"}) {
    if (const char* v = std::getenv(name)) vars[name] = v;
  }
  return vars;
}

class CacheFilesE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sandbox_ = std::make_unique<Sandbox>(); }
  static void TearDownTestSuite() { sandbox_.reset(); }
  void SetUp() override { ASSERT_TRUE(sandbox_->Started()) << sandbox_->Banner(); }

  // A login, which downloads the catalogue into the cache and stores the
  // session (in the session file when no credential store answers).
  RunOutput login(const std::map<std::string, std::string>& env = {}) const {
    return RunZorv(home_,
                   {"login", "--url", sandbox_->URL(), "--user", "alice", "--password",
                    "Sandbox-Alice-1", "--subdomain", "ostrel-demo"},
                   env);
  }

  static std::unique_ptr<Sandbox> sandbox_;
  TempHome home_;
};

std::unique_ptr<Sandbox> CacheFilesE2E::sandbox_;

TEST_F(CacheFilesE2E, LinksPlantedAtCacheFilesAreReplacedNotFollowed) {
  const std::string folder = cacheFolderOf(home_);
  const std::string victim = home_.Path() + "/victim";
  const std::string planted[] = {home_.CacheHome() + "/Ostrel/zorv/cachedirhealthcheck",
                                 folder + "/commands.json", folder + "/session"};
  std::filesystem::create_directories(folder);
  WriteFile(victim, "precious");
  for (const std::string& link : planted) ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);

  const RunOutput r = login();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(ReadFile(victim), "precious");
  for (const std::string& file : planted) {
    EXPECT_FALSE(std::filesystem::is_symlink(file)) << file;
    EXPECT_EQ(modeOf(file), 0600u) << file;
  }
  EXPECT_NE(ReadFile(folder + "/commands.json").find("\"Groups\""), std::string::npos);
}

TEST_F(CacheFilesE2E, TheFolderHoldingTheSessionIsPrivateWhateverTheMask) {
  const mode_t before = umask(0);
  const RunOutput r = login();
  umask(before);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  ASSERT_TRUE(FileExists(cacheFolderOf(home_) + "/session"));
  EXPECT_EQ(modeOf(cacheFolderOf(home_)), 0700u);
}

TEST_F(CacheFilesE2E, ATemporarySessionFileOfAKilledRunIsRemovedAtTheNextStart) {
  ASSERT_EQ(login().exitCode, 0);
  const std::string stale = cacheFolderOf(home_) + "/.session.tmp-Kil1ed";
  WriteFile(stale, "half-written session");
  EXPECT_EQ(RunZorv(home_, {"--version"}).exitCode, 0);
  EXPECT_FALSE(FileExists(stale));
  EXPECT_TRUE(FileExists(cacheFolderOf(home_) + "/session"));  // the real one stays
}

TEST_F(CacheFilesE2E, TheCatalogueIndexIsWrittenWithTheCacheAndRebuiltWhenDamaged) {
  ASSERT_EQ(login().exitCode, 0);
  const std::string index = cacheFolderOf(home_) + "/commands.index";
  ASSERT_TRUE(FileExists(index));
  EXPECT_EQ(modeOf(index), 0600u);
  const std::string built = ReadFile(index);
  for (const std::string& damage : {std::string("garbage"), built.substr(0, built.size() / 2)}) {
    WriteFile(index, damage);
    const RunOutput r = RunZorv(home_, {"list", "accounts/subaccount"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Trial Playground"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(index), built);
  }
}

// libsecret is loaded only when the session is needed; where it cannot be
// loaded (here a broken copy is found first) the session file takes over and
// the trace names the library.
TEST_F(CacheFilesE2E, WithoutLibsecretTheSessionFileIsUsed) {
  const std::string libs = home_.Path() + "/libs";
  std::filesystem::create_directories(libs);
  WriteFile(libs + "/libsecret-1.so.0", "");
  const std::map<std::string, std::string> env{{"LD_LIBRARY_PATH", libs}};
  const RunOutput in = login(env);
  ASSERT_EQ(in.exitCode, 0) << in.out << in.err;
  EXPECT_TRUE(FileExists(cacheFolderOf(home_) + "/session"));
  const RunOutput r = RunZorv(home_, {"--verbose", "list", "accounts/subaccount"}, env);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Trial Playground"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Could not load the library of the secure storage: " + libs +
                       "/libsecret-1.so.0: "),
            std::string::npos)
      << r.err;
}

// Runs only inside the private D-Bus session with an unlocked keyring of
// tests/keyring/with-keyring.sh.
TEST_F(CacheFilesE2E, TheSessionFileGoesOnceTheCredentialStoreHoldsTheSession) {
  const char* mode = std::getenv("ZORV_KEYRING_SANDBOX");
  if (mode == nullptr || std::string(mode) != "keyring") {
    GTEST_SKIP() << "needs the Secret Service of tests/keyring/with-keyring.sh";
  }
  const auto bus = keyringBus();
  const std::string session = cacheFolderOf(home_) + "/session";
  ASSERT_EQ(RunZorv(home_, {"set", "config", "--login.securestore", "false"}, bus).exitCode, 0);
  ASSERT_EQ(login(bus).exitCode, 0);
  ASSERT_TRUE(FileExists(session));

  // Turning the store on moves the session there and leaves no copy.
  const RunOutput on = RunZorv(home_, {"set", "config", "--login.securestore", "true"}, bus);
  ASSERT_EQ(on.exitCode, 0) << on.err;
  EXPECT_FALSE(FileExists(session));
  const RunOutput logout = RunZorv(home_, {"logout"}, bus);
  EXPECT_EQ(logout.exitCode, 0) << logout.err;
  EXPECT_NE(logout.out.find("Successfully logged out user 'alice@example.com'"), std::string::npos)
      << logout.out << logout.err;

  // A copy planted while the store holds the session goes with the next login.
  WriteFile(session, "old plaintext session");
  ASSERT_EQ(login(bus).exitCode, 0);
  EXPECT_FALSE(FileExists(session));
}

}  // namespace
}  // namespace zorv::e2e
