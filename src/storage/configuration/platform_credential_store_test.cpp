// The session kept by the Windows Credential Manager when its calls fail as
// they can on Windows: a write refused (a session too long for a credential,
// no credential set for the logon session, a name Wine cannot keep), a read or
// a delete that fails. Wine itself accepts what these tests refuse, so the
// calls are stand-ins, reached through the same store the program uses.
#if defined(_WIN32)

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/windows/credential_calls.h"
#include "platform/windows/wide.h"
#include "storage/configuration/credential_store.h"
#include "storage/configuration/fixture_for_test.h"
#include "storage/configuration/session_storage.h"
#include "support/testing/trace_capture.h"

namespace zorv::configuration {
namespace {

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TraceCapture;

constexpr char kFallback[] =
    "Secure storage implementation not available, using file system instead.";

// A Credential Manager in memory whose calls fail with the error code set
// for them (0: they work).
struct FakeManager {
  struct Written {
    std::string secret;
    std::wstring user;
    DWORD type = 0;
    DWORD persist = 0;
  };
  std::map<std::wstring, Written> Credentials;
  DWORD writeError = 0;
  DWORD readError = 0;
  DWORD deleteError = 0;
};

FakeManager* fake = nullptr;  // the manager the calls below use

BOOL failWith(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

BOOL WINAPI fakeWrite(PCREDENTIALW credential, DWORD /*flags*/) {
  if (fake->writeError != 0) return failWith(fake->writeError);
  fake->Credentials[credential->TargetName] = {
      std::string(reinterpret_cast<const char*>(credential->CredentialBlob),
                  credential->CredentialBlobSize),
      credential->UserName, credential->Type, credential->Persist};
  return TRUE;
}

BOOL WINAPI fakeRead(LPCWSTR target, DWORD /*type*/, DWORD /*flags*/, PCREDENTIALW* out) {
  if (fake->readError != 0) return failWith(fake->readError);
  const auto it = fake->Credentials.find(target);
  if (it == fake->Credentials.end()) return failWith(ERROR_NOT_FOUND);
  // One block, as the system gives it: the record, then the secret.
  const std::string& secret = it->second.secret;
  auto* block = static_cast<unsigned char*>(std::calloc(1, sizeof(CREDENTIALW) + secret.size()));
  auto* credential = reinterpret_cast<PCREDENTIALW>(block);
  credential->CredentialBlob = block + sizeof(CREDENTIALW);
  credential->CredentialBlobSize = static_cast<DWORD>(secret.size());
  std::memcpy(credential->CredentialBlob, secret.data(), secret.size());
  *out = credential;
  return TRUE;
}

BOOL WINAPI fakeDelete(LPCWSTR target, DWORD /*type*/, DWORD /*flags*/) {
  if (fake->deleteError != 0) return failWith(fake->deleteError);
  return fake->Credentials.erase(target) > 0 ? TRUE : failWith(ERROR_NOT_FOUND);
}

VOID WINAPI fakeFree(PVOID buffer) { std::free(buffer); }

class CredentialManagerSession : public testing::ConfigurationTest {
 protected:
  CredentialManagerSession() {
    fake = &manager_;
    calls_.write = &fakeWrite;
    calls_.read = &fakeRead;
    calls_.remove = &fakeDelete;
    calls_.free = &fakeFree;
    SetCredentialStore(NewPlatformCredentialStore(calls_));
  }
  ~CredentialManagerSession() override {
    SetCredentialStore(nullptr);
    fake = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(loadConfiguration(), std::nullopt);
    ASSERT_EQ(readWriter().Save(), std::nullopt);
  }
  std::wstring target() const {
    return platform::windows::Widen("cli.zorv.example:session:" +
                                    storage().GetHashOfConfigFolderPath());
  }

  FakeManager manager_;
  platform::CredentialCalls calls_;
};

TEST_F(CredentialManagerSession, AWorkingManagerHoldsAGenericCredentialForTheLocalMachine) {
  saveSession("sid-stored");
  ASSERT_TRUE(manager_.Credentials.contains(target()));
  const FakeManager::Written& written = manager_.Credentials.at(target());
  EXPECT_EQ(written.secret, "sid-stored");
  EXPECT_EQ(written.user, platform::windows::Widen(storage().GetHashOfConfigFolderPath()));
  EXPECT_EQ(written.type, static_cast<DWORD>(CRED_TYPE_GENERIC));
  EXPECT_EQ(written.persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
  EXPECT_FALSE(Exists(sessionPath()));
  EXPECT_EQ(reloadedSession(), "sid-stored");
}

// Whatever code the refusal comes with, the session goes to the file with
// the fallback line, the next runs use it, the session stored before does
// not come back, and the logout removes the file.
TEST_F(CredentialManagerSession, ARefusedWriteKeepsTheLoginInTheSessionFile) {
  const struct {
    DWORD error;
    const char* what;
  } cases[] = {
      {ERROR_INVALID_PARAMETER, "a secret above the largest a credential holds"},
      {ERROR_NO_SUCH_LOGON_SESSION, "no credential set for the logon session"},
      {ERROR_NOT_FOUND, "Wine's answer for a name too long for it"},
      {ERROR_ACCESS_DENIED, "refused by policy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    manager_ = FakeManager();
    saveSession("sid-before");
    manager_.writeError = c.error;
    const std::string session = "sid-refused-" + std::to_string(c.error);
    TraceCapture trace;
    saveSession(session);
    EXPECT_TRUE(trace.Contains(std::string(kFallback) + "\n"));
    EXPECT_EQ(ReadFile(sessionPath()), session);
    EXPECT_FALSE(manager_.Credentials.contains(target()));
    EXPECT_EQ(reloadedSession(), session);
    EXPECT_EQ(reloadedSession(), session);
    EXPECT_FALSE(trace.Contains(session));

    saveSession("");
    EXPECT_FALSE(Exists(sessionPath()));
    EXPECT_EQ(reloadedSession(), "");
  }
}

TEST_F(CredentialManagerSession, AFailingReadOrDeleteFallsBackToTheFile) {
  manager_.writeError = ERROR_NO_SUCH_LOGON_SESSION;
  saveSession("sid-in-file");
  manager_.readError = ERROR_NO_SUCH_LOGON_SESSION;
  {
    TraceCapture trace;
    EXPECT_EQ(reloadedSession(), "sid-in-file");
    EXPECT_TRUE(trace.Contains(std::string(kFallback) + "\n"));
  }
  manager_.deleteError = ERROR_NO_SUCH_LOGON_SESSION;
  TraceCapture trace;
  saveSession("");
  EXPECT_TRUE(trace.Contains(std::string(kFallback) + "\n"));
  EXPECT_FALSE(Exists(sessionPath()));
  EXPECT_EQ(reloadedSession(), "");
}

}  // namespace
}  // namespace zorv::configuration

#endif
