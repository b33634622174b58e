#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

#include "command/execution/execution.h"
#include "command/execution/fixture_for_test.h"
#include "command/execution/value_conversion.h"
#include "platform/files.h"

namespace zorv::command {
namespace {

using testing::Param;

Definition readingDefinition() {
  Definition d;
  Parameter name;  // the default keys "--" and "-": reachable by "-=VALUE"
  name.Positional = true;
  name.Help.ValueSymbol = "NAME";
  d.Parameters["name"] = name;
  d.Parameters["subaccount"] = Param({"--subaccount", "-sa"}, 1);
  d.Parameters["subaccount"].ContextValue = "{subaccount}";
  d.Parameters["globalAccount"] = Param({"--global-account", "-ga"}, 2);
  d.Parameters["globalAccount"].ContextValue = "{globalAccount}";
  d.Parameters["flag"] = Param({"--flag"}, 3);
  d.Parameters["flag"].KeyOnlyValue = "true";
  d.Parameters["password"] = Param({"--password", "-p"}, 4);
  d.Parameters["config"] = Param({"--config"}, 5);
  d.Parameters["config"].Type = "json";
  d.Parameters["config"].ArgumentMode = "filePreferred";
  d.Parameters["file"] = Param({"--file"}, 6);
  d.Parameters["file"].Type = "binary";
  d.Parameters["file"].ArgumentMode = "file";
  d.Parameters["data"] = Param({"--data"}, 7);
  d.Parameters["data"].Type = "json";
  d.Parameters["data"].ArgumentMode = "file";
  d.Parameters["bool"] = Param({"--bool"}, 8);
  d.Parameters["bool"].Type = "boolean";
  d.Parameters["text"] = Param({"--text"}, 9);
  d.Parameters["note"] = Param({"--note"}, 10);
  d.Parameters["note"].ArgumentMode = "filePreferred";
  d.Parameters["upload"] = Param({"--upload"}, 11);
  d.Parameters["upload"].Type = "binary";
  d.Parameters["upload"].ArgumentMode = "filePreferred";
  return d;
}

class ReadingTest : public ::testing::Test {
 protected:
  ReadingTest() : configuration_(testing::TargetConfiguration()) {
    EXPECT_FALSE(platform::MakeTemporaryFolder("zorv-reading-", folder_));
  }
  ~ReadingTest() override { std::filesystem::remove_all(folder_); }

  std::string file(const std::string& name, const std::string& content) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  struct Read {
    usererr::MaybeError error;
    ParameterValues values;
  };
  Read read(const Definition& definition, std::vector<std::string> words) {
    Execution execution("do", "group/object", false, definition);
    lexer::Lexer lexer(std::move(words));
    Read result{execution.readCommandLineValues(lexer, *configuration_), {}};
    result.values = execution.Values();
    return result;
  }
  // The message of the error when reading fails; empty on success.
  std::string errorOf(std::vector<std::string> words) {
    Read result = read(readingDefinition(), std::move(words));
    if (!result.error) return "";
    EXPECT_EQ(result.error->ExitCode(), usererr::ExitCode::Error);
    return result.error->Message();
  }
  std::string valueOf(std::vector<std::string> words, const std::string& name) {
    Read result = read(readingDefinition(), std::move(words));
    EXPECT_FALSE(result.error) << result.error->Message();
    return result.values[name].value;
  }

  std::unique_ptr<configuration::mutableConfiguration> configuration_;
  std::string folder_;
};

TEST_F(ReadingTest, WordsBecomeFixedValuesGivenByTheCall) {
  Read result = read(readingDefinition(), {"my-name", "--text", "a \"q\" 'b'\nline 2 ünï ✓",
                                           "--bool=Yes", "--flag", "-sa", "--password=-x"});
  ASSERT_FALSE(result.error) << result.error->Message();
  const auto fixed = [](std::string v) {
    return ParameterValue{ValueState::Fixed, true, std::move(v), ""};
  };
  EXPECT_EQ(result.values["name"], fixed("my-name"));
  EXPECT_EQ(result.values["text"], fixed("a \"q\" 'b'\nline 2 ünï ✓"));
  EXPECT_EQ(result.values["bool"], fixed("true"));
  EXPECT_EQ(result.values["flag"], fixed("true"));
  EXPECT_EQ(result.values["subaccount"], fixed("sa-1"));  // a key alone takes the target's
  EXPECT_EQ(result.values["password"], fixed("-x"));
  EXPECT_EQ(result.values["config"], ParameterValue{});
}

TEST_F(ReadingTest, ValuesFromTheTargetAndTheEmptyKeySyntax) {
  EXPECT_EQ(valueOf({"-ga"}, "globalAccount"), "ga-sub");
  EXPECT_EQ(valueOf({"x", "--global-account", "--text", "t"}, "globalAccount"), "ga-sub");
  EXPECT_EQ(valueOf({"-=-dash-name"}, "name"), "-dash-name");
  EXPECT_EQ(valueOf({"--=--x"}, "name"), "--x");
  EXPECT_EQ(valueOf({"--bool", "f"}, "bool"), "false");
  EXPECT_EQ(valueOf({"--config", "[1, {\"a\": null}]"}, "config"), "[1, {\"a\": null}]");
  EXPECT_EQ(valueOf({"--config", " {\"k\":\"v\"} "}, "config"), " {\"k\":\"v\"} ");
}

TEST_F(ReadingTest, CommandLineErrors) {
  const std::string tipForText =
      "\nTip: To use '--text' as 'NAME', use empty-key syntax ('-=--text').";
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"a", "b"}, "Too many parameters: Expected only one NAME parameter"},
      {{"a", "--unknown"}, "Unknown parameter: --unknown"},
      {{"--unknown"},
       "Unknown parameter: --unknown\nTip: To use '--unknown' as 'NAME', use empty-key syntax "
       "('-=--unknown')."},
      {{"--unknown=5"}, "Unknown parameter: --unknown"},
      {{"a", "--text", "b", "c"},
       "Too many parameter values: Expected only one value for parameter --text"},
      {{"--text=b", "--text", "c"}, "Multiple values specified for the same parameter: --text"},
      {{"a", "--subaccount", "x", "-sa", "y"},
       "Multiple values specified for the same parameter: --subaccount, -sa"},
      {{"-sa", "x", "--subaccount", "y"},
       "Multiple values specified for the same parameter: -sa, --subaccount\nTip: To use '-sa' "
       "as 'NAME', use empty-key syntax ('-=-sa')."},
      {{"n1", "-=n2"}, "Multiple values specified for the same parameter: NAME, -"},
      {{"--text"}, "Missing value for parameter: --text" + tipForText},
      {{"a", "--text"}, "Missing value for parameter: --text"},
      {{"a", "--text", "--bool", "y"}, "Missing value for parameter: --text"},
      {{"a", "--text", "--bool=y"}, "Missing value for parameter: --text"},
      {{"a", "--text", "-x"},
       "Missing value for parameter: --text\nDid you mean to use '-x' as value for '--text'? If "
       "so, please use '--text=-x'."},
      {{"a", "--text", "-abcdefghij"},
       "Missing value for parameter: --text\nDid you mean to use '-abcdefghij' as value for "
       "'--text'? If so, please use '--text=-abcdefghij'."},
      {{"a", "--text", "-abcdefghijk"},
       "Missing value for parameter: --text\nDid you mean to use '-abcdefg...' as value for "
       "'--text'? If so, please use '--text=-abcdefg...'."},
      {{"a", "--password", "-my-secret"},
       "Missing value for parameter: --password\nDid you mean to use '-***' as value for "
       "'--password'? If so, please use '--password=-***'."},
      {{"a", "-p", "-my-secret"},
       "Missing value for parameter: -p\nDid you mean to use '-***' as value for '-p'? If so, "
       "please use '-p=-***'."},
      {{"a", "--text="}, "Value of parameter --text must not be empty"},
      {{"-="}, "Value of parameter - must not be empty"},
      {{""}, "Value of parameter NAME must not be empty"},
      {{"a", "--bool", "ja"}, "Value 'ja' for parameter --bool is not of type boolean"},
      {{"a", "--config", "42"},
       "Value '42' for parameter --config is neither of type json nor a valid filename"},
      {{"a", "--config", "\"text\""},
       "Value '\"text\"' for parameter --config is neither of type json nor a valid filename"},
      {{"a", "--config", "{\"a\":"},
       "Value '{\"a\":' for parameter --config is neither of type json nor a valid filename"},
      {{"a", "--file", "/nonexistent/x.bin"},
       "File not found at path /nonexistent/x.bin for parameter --file"},
      {{"a", "--file", "/tmp"}, "Path /tmp for parameter --file is a folder, not a file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(c.words), c.message) << ::testing::PrintToString(c.words);
  }
}

TEST_F(ReadingTest, PositionalValueNeedsAPositionalParameter) {
  Definition definition;
  definition.Parameters["text"] = Param({"--text"});
  Read result = read(definition, {"word"});
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->Message(), "Too many parameters: No positional parameters expected");
  result = read(definition, {"-x"});
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->Message(), "Unknown parameter: -x");  // no tip without positional
}

TEST_F(ReadingTest, FileArgumentsAreReadByteForByte) {
  const std::string content("line 1\r\n\0bin\xff\n  ", 16);
  const std::string blob = file("blob.bin", content);
  Read result = read(readingDefinition(), {"a", "--file", blob, "--note", blob, "--upload", blob});
  ASSERT_FALSE(result.error) << result.error->Message();
  EXPECT_EQ(result.values["file"], (ParameterValue{ValueState::Fixed, true, content, "blob.bin"}));
  // Only mode "file" carries the file name along.
  EXPECT_EQ(result.values["upload"], (ParameterValue{ValueState::Fixed, true, content, ""}));
  EXPECT_EQ(result.values["note"].value, content);

  EXPECT_EQ(valueOf({"a", "--note", folder_}, "note"), folder_);
  EXPECT_EQ(valueOf({"a", "--note", folder_ + "/missing"}, "note"), folder_ + "/missing");
  const std::string json = file("object.json", "{\"a\": [1, 2]}\n");
  EXPECT_EQ(valueOf({"a", "--data", json}, "data"), "{\"a\": [1, 2]}\n");
  EXPECT_EQ(valueOf({"a", "--config", json}, "config"), "{\"a\": [1, 2]}\n");
}

TEST_F(ReadingTest, FileContentOfTheWrongTypeAndUnreadableFiles) {
  const std::string scalar = file("scalar.json", "42");
  EXPECT_EQ(errorOf({"a", "--data", scalar}),
            "Content of file '" + scalar + "' for parameter --data is not of type json");
  EXPECT_EQ(errorOf({"a", "--config", scalar}),
            "Content of file '" + scalar + "' for parameter --config is not of type json");

#ifndef _WIN32
  // POSIX only: a socket exists but cannot be opened for reading, even by
  // the superuser.
  const std::string socketPath = folder_ + "/socket";
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(errorOf({"a", "--file", socketPath}),
            "Could not read file at path " + socketPath + " for parameter --file");
  EXPECT_EQ(errorOf({"a", "--note", socketPath}),
            "Could not read file at path " + socketPath + " for parameter --note");
  close(fd);
#endif
}

TEST_F(ReadingTest, LengthLimitAppliesToTypedValuesOnly) {
  const std::string limit(8192, 'v');
  EXPECT_EQ(valueOf({"a", "--text", limit}, "text"), limit);
  EXPECT_EQ(errorOf({"a", "--text", limit + "v"}),
            "Value of parameter --text exceeds the maximum allowed length of 8,192 bytes.");
  EXPECT_EQ(errorOf({limit + "v"}),
            "Value of parameter NAME exceeds the maximum allowed length of 8,192 bytes.");
  EXPECT_EQ(errorOf({"a", "--note", limit + "v"}),
            "Value of parameter --note exceeds the maximum allowed length of 8,192 bytes; use a "
            "file to provide longer values.");
  const std::string big = file("big.txt", std::string(100000, 'x'));
  EXPECT_EQ(valueOf({"a", "--note", big}, "note").size(), 100000u);
}

TEST_F(ReadingTest, FileReadingStopsPastTheFileLimit) {
  // An endless source is refused after the limit instead of being read
  // until memory runs out; a file of exactly the limit is taken.
  const std::string tooLong =
      "Value of parameter %s exceeds the maximum allowed length of 67,108,864 bytes.";
#ifndef _WIN32
  // POSIX only: /dev/zero.
  for (const char* key : {"--data", "--note", "--file"}) {
    std::string want = tooLong;
    want.replace(want.find("%s"), 2, key);
    EXPECT_EQ(errorOf({"a", key, "/dev/zero"}), want);
  }
#endif
  const std::string atLimit = file("limit.txt", std::string(kMaxFileParameterValueBytes, 'x'));
  EXPECT_EQ(valueOf({"a", "--note", atLimit}, "note").size(), kMaxFileParameterValueBytes);
  std::filesystem::resize_file(atLimit, kMaxFileParameterValueBytes + 1);
  EXPECT_EQ(errorOf({"a", "--note", atLimit}),
            "Value of parameter --note exceeds the maximum allowed length of 67,108,864 bytes.");
}

}  // namespace
}  // namespace zorv::command
