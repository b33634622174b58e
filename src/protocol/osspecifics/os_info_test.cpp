#include "protocol/osspecifics/os_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zorv::osspecifics {
namespace {

class OsReleaseFile {
 public:
  explicit OsReleaseFile(const std::string& content) {
    char name[] = "/tmp/zorv-os-release-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    path_ = name;
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~OsReleaseFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(GetOSInfoTest, LinuxDistributionFromNameLine) {
  struct Case {
    const char* content;
    const char* expected;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n",
       "Linux/amd64, Debian GNU/Linux"},
      {"NAME=Fedora\n", "Linux/amd64, Fedora"},
      {"NAME=\"Arch\"\r\nID=arch\r\n", "Linux/amd64, Arch"},
      {"ID=alpine\nVERSION_ID=3.19\n", "Linux/amd64"},
      {"NAME=\"a=b\"\n", "Linux/amd64"},
      {"NAME=\"Ubuntu-Server\"\n", "Linux/amd64"},
      {"NAME=\"\"\n", "Linux/amd64"},
      {"NAME=\"Name (with) brackets\"\n", "Linux/amd64"},
      {"NAME=\"SUSE Linux Enterprise Server 15; SP5, Special/Edition for very long names\"\n",
       "Linux/amd64"},
      {"NAME=\"SUSE Linux Enterprise, Server 15 SP5\"\n",
       "Linux/amd64, SUSE Linux Enterprise, Server 15 SP5"},
      {" NAME=Indented\n", "Linux/amd64"},
      // The name goes into a header field: a tab may stay, a carriage
      // return or form feed inside it may not.
      {"NAME=\"Tabbed\tName\"\n", "Linux/amd64, Tabbed\tName"},
      {"NAME=\"Carriage\rReturn\"\n", "Linux/amd64"},
      {"NAME=\"Form\fFeed\"\n", "Linux/amd64"},
  };
  for (const auto& c : cases) {
    OsReleaseFile file(c.content);
    EXPECT_EQ(GetOSInfoFor("linux", "amd64", file.Path()), c.expected) << c.content;
  }
}

TEST(GetOSInfoTest, NameAfterOverlongLineIsNotFound) {
  OsReleaseFile file("COMMENT=" + std::string(size_t{70} * 1024, 'x') + "\nNAME=Debian\n");
  EXPECT_EQ(GetOSInfoFor("linux", "arm64", file.Path()), "Linux/arm64");
}

TEST(GetOSInfoTest, MissingFileGivesNoName) {
  EXPECT_EQ(GetOSInfoFor("linux", "amd64", "/nonexistent/os-release"), "Linux/amd64");
}

TEST(GetOSInfoTest, OtherSystems) {
  EXPECT_EQ(GetOSInfoFor("windows", "amd64", ""), "Windows/amd64");
  EXPECT_EQ(GetOSInfoFor("darwin", "arm64", ""), "macOS/arm64");
  EXPECT_EQ(GetOSInfoFor("freebsd", "amd64", ""), "Other/amd64, freebsd");
}

}  // namespace
}  // namespace zorv::osspecifics
