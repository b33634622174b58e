#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "shell_session.h"

// enable and disable autocomplete through a real pseudo-terminal, and the
// repair of installations on later runs.
namespace zorv::e2e::completion {
namespace {

const std::string kBegin = "### Begin Ostrel ZORV command line interface autocomplete";
const std::string kEnd = "### End Ostrel ZORV command line interface autocomplete";
const std::string kBashBlock = kBegin + "\neval \"$(zorv --autocomplete=init:bash)\"\n" + kEnd;

class EnableAutocomplete : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Started()) << sandbox_.Banner();
    home_ = std::make_unique<CompletionHome>(sandbox_);
  }

  std::string path(const std::string& name) const { return home_->Path() + "/" + name; }

  std::unique_ptr<PtySession> start(const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> env{{"NO_COLOR", "1"}};
    env.insert(extra.begin(), extra.end());
    return std::make_unique<PtySession>(ZorvBinary(), args, home_->Env(env), 200, 40);
  }

  // Enables bash with the existing .bashrc as the default answer.
  void enableBash() {
    auto session = start({"enable", "autocomplete", "bash"});
    ASSERT_TRUE(session->Expect("Enter option [2]")) << session->Output();
    session->Send("\r");
    ASSERT_EQ(session->Wait(), 0) << session->Output();
  }

  bool infoListsBash(const std::string& rc) const {
    return home_->Zorv({"--info"}).out.find("Autocomplete RCFile (bash):        " + rc) !=
           std::string::npos;
  }

  Sandbox sandbox_;
  std::unique_ptr<CompletionHome> home_;
};

TEST_F(EnableAutocomplete, EnterTakesTheExistingFileAndASecondEnableFails) {
  const std::string rc = path(".bashrc");
  const std::string mine = "# my settings\r\nalias ll='ls -l'";  // CRLF, no final line feed
  WriteFile(rc, mine);
  ::chmod(rc.c_str(), 0640);
  auto session = start({"enable", "autocomplete", "bash"});
  ASSERT_TRUE(session->Expect("Enter option [2]")) << session->Output();
  session->Send("\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  const std::string& shown = session->Output();
  for (const std::string& line : std::vector<std::string>{
           "Which RCFile should be used for the installation?", "1: " + path(".bash_profile"),
           "2: " + rc + " (file found)", "3: " + path(".profile"), "4: Custom",
           "Autocomplete script for bash has been installed to " + rc + ".",
           "You must start a new terminal session to activate the installed script."}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }
  EXPECT_EQ(ReadFile(rc), mine + "\n" + kBashBlock + "\n");
  struct stat st {};
  ASSERT_EQ(::stat(rc.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(infoListsBash(rc));

  const RunOutput again = home_->Zorv({"enable", "autocomplete", "bash"});
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_NE(again.err.find("Action not performed. Autocomplete is already installed for bash."),
            std::string::npos)
      << again.err;
  EXPECT_EQ(ReadFile(rc), mine + "\n" + kBashBlock + "\n");
}

TEST_F(EnableAutocomplete, ACustomPathIsCreatedAfterAsking) {
  // No candidate exists: no default, an empty answer shows the list again.
  auto session = start({"enable", "autocomplete", "zsh"});
  ASSERT_TRUE(session->Expect("5: Custom")) << session->Output();
  session->Send("\r");
  ASSERT_TRUE(session->Expect("Invalid option. Enter a value that exactly matches an option"))
      << session->Output();
  session->Send("Custom\r");
  ASSERT_TRUE(session->Expect("Enter the full path of your RCFile")) << session->Output();
  session->Send("~/conf dir/my zshrc\r");
  const std::string rc = path("conf dir/my zshrc");
  ASSERT_TRUE(session->Expect("The file " + rc + " does not exist.")) << session->Output();
  ASSERT_TRUE(session->Expect("Do you want to create it?")) << session->Output();
  session->Send("y\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(ReadFile(rc), kBegin + "\neval \"$(zorv --autocomplete=init:zsh)\"\n" + kEnd + "\n");
}

TEST_F(EnableAutocomplete, DecliningOrADirectoryChangesNothing) {
  auto declined = start({"enable", "autocomplete", "bash"});
  ASSERT_TRUE(declined->Expect("Enter option")) << declined->Output();
  declined->Send("1\r");
  ASSERT_TRUE(declined->Expect("Do you want to create it?")) << declined->Output();
  declined->Send("n\r");
  EXPECT_EQ(declined->Wait(), 3) << declined->Output();
  EXPECT_FALSE(FileExists(path(".bash_profile")));

  auto folder = start({"enable", "autocomplete", "bash"});
  ASSERT_TRUE(folder->Expect("Enter option")) << folder->Output();
  folder->Send(home_->Path() + "/bin\r");  // not a listed path: asked again
  ASSERT_TRUE(folder->Expect("Invalid option.")) << folder->Output();
  folder->Send("4\r");
  ASSERT_TRUE(folder->Expect("Enter the full path of your RCFile")) << folder->Output();
  folder->Send(home_->Path() + "/bin\r");
  EXPECT_EQ(folder->Wait(), 2) << folder->Output();
  EXPECT_NE(folder->Output().find("The path " + home_->Path() +
                                  "/bin is a directory, not a file. Please provide a file path."),
            std::string::npos)
      << folder->Output();
  EXPECT_FALSE(infoListsBash(path("bin")));
}

TEST_F(EnableAutocomplete, DisableAsksFirstAndRestoresTheFile) {
  const std::string rc = path(".bashrc");
  const std::string mine = "export A=1\nexport OSTREL_ZORV_CLI_AUTOCOMPLETE=old\nexport B=2\n";
  WriteFile(rc, mine);
  enableBash();

  auto declined = start({"disable", "autocomplete", "bash"});
  ASSERT_TRUE(declined->Expect("This will uninstall the autocomplete plugin script for bash from " +
                               rc + "."))
      << declined->Output();
  ASSERT_TRUE(declined->Expect("Do you want to continue?")) << declined->Output();
  declined->Send("\r");  // the default is no
  EXPECT_EQ(declined->Wait(), 3) << declined->Output();
  EXPECT_EQ(ReadFile(rc), mine + kBashBlock + "\n");

  auto accepted = start({"disable", "autocomplete", "bash"});
  ASSERT_TRUE(accepted->Expect("Do you want to continue?")) << accepted->Output();
  accepted->Send("y\r");
  EXPECT_EQ(accepted->Wait(), 0) << accepted->Output();
  EXPECT_NE(accepted->Output().find("Autocomplete script for bash has been uninstalled."),
            std::string::npos);
  // The block and the line of the earlier form are gone, the rest is as it was.
  EXPECT_EQ(ReadFile(rc), "export A=1\nexport B=2\n");
  EXPECT_FALSE(infoListsBash(rc));

  const RunOutput never = home_->Zorv({"disable", "autocomplete", "zsh"});
  EXPECT_EQ(never.exitCode, 0);
  EXPECT_EQ(never.out,
            "Autocomplete script for zsh was not installed before, nothing to uninstall.\n");
}

TEST_F(EnableAutocomplete, TheConfigOptionIsRefused) {
  const std::string config = home_->Home().ConfigFile();
  const std::vector<std::pair<std::string, std::string>> cases{
      {"enable",
       "You cannot use --config when enabling command autocompletion. Just use 'zorv enable "
       "autocomplete SHELL'."},
      {"disable",
       "You cannot use --config when disabling command autocompletion. Just use 'zorv disable "
       "autocomplete SHELL'."}};
  for (const auto& [action, message] : cases) {
    const RunOutput r = home_->Zorv({"--config", config, action, "autocomplete", "bash"});
    EXPECT_EQ(r.exitCode, 2) << action;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

TEST_F(EnableAutocomplete, PowershellProfileFromTheOverrideOrTheUsualFiles) {
  const std::string profile = path("profile.ps1");
  WriteFile(profile, "");
  auto overridden =
      start({"enable", "autocomplete", "pwsh"}, {{"ZORV_SHELL_SPECIFIC_PATH", profile}});
  ASSERT_TRUE(overridden->Expect("Enter option [1]")) << overridden->Output();
  EXPECT_NE(overridden->Output().find("1: " + profile + " (file found)\r\n2: Custom"),
            std::string::npos)
      << overridden->Output();
  overridden->Send("\r");
  EXPECT_EQ(overridden->Wait(), 0) << overridden->Output();
  EXPECT_EQ(ReadFile(profile),
            kBegin + "\n(zorv --autocomplete=init:powershell) | out-string | Invoke-Expression\n" +
                kEnd + "\n");

  // No PowerShell on the PATH: its usual profile files are offered.
  auto fallback = start({"enable", "autocomplete", "powershell"});
  ASSERT_TRUE(fallback->Expect("3: Custom")) << fallback->Output();
  EXPECT_NE(fallback->Output().find(
                "1: " + path("Documents/WindowsPowerShell/Microsoft.PowerShell_profile.ps1")),
            std::string::npos)
      << fallback->Output();
  fallback->Send("\x03");
  EXPECT_NE(fallback->Wait(), 0);

  // A PowerShell on the PATH is asked for its profile path.
  const std::string asked = path("asked");
  const std::string fake = home_->Path() + "/bin/powershell";
  WriteFile(fake, "#!/bin/sh\necho \"$@\" > " + asked + "\necho '  /pw/profile.ps1  '\n");
  ::chmod(fake.c_str(), 0755);
  auto asking = start({"enable", "autocomplete", "powershell"});
  ASSERT_TRUE(asking->Expect("2: Custom")) << asking->Output();
  EXPECT_NE(asking->Output().find("1: /pw/profile.ps1\r\n"), std::string::npos) << asking->Output();
  asking->Send("\x03");
  EXPECT_NE(asking->Wait(), 0);
  EXPECT_EQ(ReadFile(asked), "-NoProfile -Command $Profile\n");
}

TEST_F(EnableAutocomplete, LaterRunsRepairTheInstallationButCompletionRequestsNever) {
  const std::string rc = path(".bashrc");
  WriteFile(rc, "export A=1\n");
  enableBash();

  // The block removed by hand: a completion request leaves it so, a normal run
  // installs it again.
  WriteFile(rc, "export A=1\n");
  EXPECT_EQ(home_->Zorv({"--autocomplete=ac:1:bash:"}).exitCode, 0);
  EXPECT_EQ(ReadFile(rc), "export A=1\n");
  EXPECT_EQ(home_->Zorv({"--version"}).exitCode, 0);
  EXPECT_EQ(ReadFile(rc), "export A=1\n" + kBashBlock + "\n");

  // Without a final line feed in the file, the user's bytes stay and the
  // block's lines end with theirs: a line appended later is a line of its own.
  WriteFile(rc, "export A=1");
  EXPECT_EQ(home_->Zorv({"--version"}).exitCode, 0);
  EXPECT_EQ(ReadFile(rc), "export A=1\n" + kBashBlock + "\n");

  // A block without its end marker is left, a complete one appended.
  WriteFile(rc, "export A=1\n" + kBegin + "\n");
  EXPECT_EQ(home_->Zorv({"--version"}).exitCode, 0);
  EXPECT_EQ(ReadFile(rc), "export A=1\n" + kBegin + "\n" + kBashBlock + "\n");

  // The file gone: the entry is forgotten.
  ASSERT_TRUE(infoListsBash(rc));
  ::unlink(rc.c_str());
  EXPECT_EQ(home_->Zorv({"--version"}).exitCode, 0);
  EXPECT_FALSE(FileExists(rc));
  EXPECT_FALSE(infoListsBash(rc));
}

}  // namespace
}  // namespace zorv::e2e::completion

namespace zorv::e2e::completion {
namespace {

TEST_F(EnableAutocomplete, AnRcFileThatCannotBeEditedIsLeftWhole) {
  const std::string readOnly = path("readonly.ps1");
  WriteFile(readOnly, "# mine\n");
  ::chmod(readOnly.c_str(), 0444);
  const std::string huge = path("huge.ps1");
  WriteFile(huge, std::string(17 * 1024 * 1024, '#'));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {readOnly,
       "Could not write shell configuration file. Reason: Missing permissions. File: " + readOnly},
      {huge,
       "Could not read shell configuration file. Reason: Encountered error: File too "
       "large. File: " +
           huge},
  };
  for (const auto& [rc, error] : cases) {
    const std::string before = ReadFile(rc);
    const RunOutput r = home_->Zorv({"enable", "autocomplete", "pwsh"},
                                    {{"ZORV_SHELL_SPECIFIC_PATH", rc}}, std::string("\n"));
    EXPECT_EQ(r.exitCode, 1) << rc;
    EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
    EXPECT_TRUE(ReadFile(rc) == before) << rc;
    EXPECT_EQ(home_->Zorv({"--info"}).out.find("Autocomplete RCFile"), std::string::npos);
  }
}

TEST_F(EnableAutocomplete, ADanglingLinkGetsItsFileAndStaysALink) {
  const std::string rc = path(".bashrc");
  ASSERT_EQ(::symlink("dotfiles/bashrc", rc.c_str()), 0);
  ::mkdir(path("dotfiles").c_str(), 0755);
  // The link is not an existing file: nothing is offered as default.
  const RunOutput r = home_->Zorv({"enable", "autocomplete", "bash"}, {}, std::string("2\ny\n"));
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("The file " + rc + " does not exist."), std::string::npos) << r.out;
  struct stat st {};
  ASSERT_EQ(::lstat(rc.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(path("dotfiles/bashrc")), kBashBlock + "\n");
}

TEST_F(EnableAutocomplete, TheHomeFolderCanBeNamed) {
  const std::string other = path("other");
  const RunOutput r = home_->Zorv({"enable", "autocomplete", "zsh"}, {{"ZORV_USERHOME", other}});
  EXPECT_NE(r.out.find("1: " + other + "/.zshrc\n2: " + other + "/.zprofile\n3: " + other +
                       "/.zshenv\n4: " + other + "/.profile\n5: Custom"),
            std::string::npos)
      << r.out;
}

TEST_F(EnableAutocomplete, DisableRemovesABlockThatNoEntryRecords) {
  const std::string rc = path(".bashrc");
  WriteFile(rc, "export A=1\n" + kBashBlock + "\nexport B=2\n");
  const RunOutput r = home_->Zorv({"disable", "autocomplete", "bash"}, {}, std::string("y\n"));
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("from " + rc + "."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Autocomplete script for bash has been uninstalled."), std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(rc), "export A=1\nexport B=2\n");
  // With nothing anywhere, there is nothing to uninstall.
  const RunOutput again = home_->Zorv({"disable", "autocomplete", "bash"}, {}, std::string("y\n"));
  EXPECT_NE(again.out.find("was not installed before, nothing to uninstall."), std::string::npos)
      << again.out;
}

// disable, enable and an ordinary run (which repairs installations) started
// together from an enabled shell, a fixed number of rounds with the starts a
// little apart: whichever wins, the rc file holds the block exactly when the
// configuration records it.
TEST_F(EnableAutocomplete, ParallelEnableAndDisableLeaveFileAndConfigurationAgreeing) {
  const std::string rc = path(".bashrc");
  WriteFile(rc, "export A=1\n");
  for (int round = 0; round < 20; ++round) {
    if (ReadFile(rc).find(kBegin) == std::string::npos) {
      ASSERT_EQ(home_->Zorv({"enable", "autocomplete", "bash"}, {}, std::string("\n")).exitCode, 0);
    }
    RunOutput enabled, disabled, repaired;
    const auto pause = std::chrono::milliseconds(round % 4 * 3);
    std::thread disable([&] {
      disabled = home_->Zorv({"disable", "autocomplete", "bash"}, {}, std::string("y\n"));
    });
    std::thread enable([&] {
      std::this_thread::sleep_for(pause);
      enabled = home_->Zorv({"enable", "autocomplete", "bash"}, {}, std::string("\n"));
    });
    std::thread other([&] {
      std::this_thread::sleep_for(pause * 2);
      repaired = home_->Zorv({"list", "config"});
    });
    disable.join();
    enable.join();
    other.join();
    EXPECT_EQ(disabled.exitCode, 0) << disabled.out << disabled.err;
    EXPECT_LE(enabled.exitCode, 2) << enabled.out << enabled.err;
    EXPECT_EQ(repaired.exitCode, 0) << repaired.out << repaired.err;
    const std::string content = ReadFile(rc);
    const bool block = content.find(kBegin) != std::string::npos;
    const bool entry = ReadFile(home_->Home().ConfigFile()).find(rc) != std::string::npos;
    EXPECT_EQ(block, entry) << "round " << round << "\n"
                            << content << "\n"
                            << ReadFile(home_->Home().ConfigFile());
    EXPECT_EQ(content.find("export A=1\n"), 0u) << round;
    EXPECT_LE(content.size(), std::string("export A=1\n").size() + kBashBlock.size() + 1) << round;
  }
}

// Temporary files that killed edits left beside the rc file go with the next
// edit; one that a running edit still writes (it holds its lock) stays.
TEST_F(EnableAutocomplete, TheNextEditRemovesTemporariesThatKilledEditsLeft) {
  const std::string rc = path(".bashrc");
  WriteFile(rc, "export A=1\n");
  const std::string stale = path("..bashrc.tmp-Ab12Cd");
  const std::string running = path("..bashrc.tmp-Ef34Gh");
  const std::string other = path("..profile.tmp-Ij56Kl");
  const std::string unrelated = path(".bashrc.tmp-mine");
  for (const std::string& f : {stale, running, other, unrelated}) WriteFile(f, "partial");
  const int fd = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const RunOutput r = home_->Zorv({"enable", "autocomplete", "bash"}, {}, std::string("\n"));
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_FALSE(FileExists(stale));
  EXPECT_TRUE(FileExists(running));
  EXPECT_TRUE(FileExists(other));      // another file's
  EXPECT_TRUE(FileExists(unrelated));  // not of zorv's naming
  ::close(fd);
  const RunOutput d = home_->Zorv({"disable", "autocomplete", "bash"}, {}, std::string("y\n"));
  EXPECT_EQ(d.exitCode, 0) << d.out << d.err;
  EXPECT_FALSE(FileExists(running));
  EXPECT_EQ(ReadFile(rc), "export A=1\n");
}

// bash and zsh both read ~/.profile here (the only start-up file there is):
// each shell's block is written, recorded and removed on its own, and the
// user's lines stay byte for byte.
TEST_F(EnableAutocomplete, BashAndZshShareOneStartUpFile) {
  const std::string profile = path(".profile");
  const std::string mine = "# mine\r\nexport A=1";  // CRLF, no final line feed
  const std::string zshBlock = kBegin + "\neval \"$(zorv --autocomplete=init:zsh)\"\n" + kEnd;
  WriteFile(profile, mine);
  // .profile is the only existing candidate: ENTER takes it.
  const RunOutput bash = home_->Zorv({"enable", "autocomplete", "bash"}, {}, std::string("\n"));
  ASSERT_EQ(bash.exitCode, 0) << bash.out << bash.err;
  const RunOutput zsh = home_->Zorv({"enable", "autocomplete", "zsh"}, {}, std::string("\n"));
  ASSERT_EQ(zsh.exitCode, 0) << zsh.out << zsh.err;
  EXPECT_NE(zsh.out.find("Autocomplete script for zsh has been installed to " + profile + "."),
            std::string::npos)
      << zsh.out;
  EXPECT_EQ(ReadFile(profile), mine + "\n" + kBashBlock + "\n" + zshBlock + "\n");
  const std::string info = home_->Zorv({"--info"}).out;
  EXPECT_NE(info.find("Autocomplete RCFile (bash):        " + profile), std::string::npos) << info;
  EXPECT_NE(info.find("Autocomplete RCFile (zsh):         " + profile), std::string::npos) << info;

  // Each is enabled now, and says so.
  for (const std::string shell : {"bash", "zsh"}) {
    const RunOutput again = home_->Zorv({"enable", "autocomplete", shell}, {}, std::string("\n"));
    EXPECT_EQ(again.exitCode, 2) << shell;
    EXPECT_NE(
        again.err.find("Action not performed. Autocomplete is already installed for " + shell),
        std::string::npos)
        << again.err;
  }

  const RunOutput off = home_->Zorv({"disable", "autocomplete", "bash"}, {}, std::string("y\n"));
  ASSERT_EQ(off.exitCode, 0) << off.out << off.err;
  EXPECT_EQ(ReadFile(profile), mine + "\n" + zshBlock + "\n");
  // A later run finds zsh's block whole and writes nothing.
  EXPECT_EQ(home_->Zorv({"--version"}).exitCode, 0);
  EXPECT_EQ(ReadFile(profile), mine + "\n" + zshBlock + "\n");
  EXPECT_FALSE(infoListsBash(profile));
  EXPECT_NE(home_->Zorv({"--info"}).out.find("Autocomplete RCFile (zsh):         " + profile),
            std::string::npos);

  const RunOutput zshOff = home_->Zorv({"disable", "autocomplete", "zsh"}, {}, std::string("y\n"));
  ASSERT_EQ(zshOff.exitCode, 0) << zshOff.out << zshOff.err;
  EXPECT_EQ(ReadFile(profile), mine + "\n");
}

// Both PowerShells load the same script through the same block; with one
// profile for both, disabling one keeps the block for the other.
TEST_F(EnableAutocomplete, PowershellAndPwshShareTheirBlock) {
  const std::string profile = path("profile.ps1");
  const std::string block =
      kBegin + "\n(zorv --autocomplete=init:powershell) | out-string | Invoke-Expression\n" + kEnd +
      "\n";
  WriteFile(profile, "# mine\n");
  const std::map<std::string, std::string> env{{"ZORV_SHELL_SPECIFIC_PATH", profile}};
  for (const std::string shell : {"powershell", "pwsh"}) {
    const RunOutput r = home_->Zorv({"enable", "autocomplete", shell}, env, std::string("\n"));
    ASSERT_EQ(r.exitCode, 0) << shell << r.out << r.err;
  }
  EXPECT_EQ(ReadFile(profile), "# mine\n" + block);
  const RunOutput off = home_->Zorv({"disable", "autocomplete", "pwsh"}, env, std::string("y\n"));
  ASSERT_EQ(off.exitCode, 0) << off.out << off.err;
  EXPECT_EQ(ReadFile(profile), "# mine\n" + block);
  EXPECT_EQ(home_->Zorv({"--info"}, env).out.find("Autocomplete RCFile (pwsh)"), std::string::npos);
  const RunOutput last =
      home_->Zorv({"disable", "autocomplete", "powershell"}, env, std::string("y\n"));
  ASSERT_EQ(last.exitCode, 0) << last.out << last.err;
  EXPECT_EQ(ReadFile(profile), "# mine\n");
}

}  // namespace
}  // namespace zorv::e2e::completion
