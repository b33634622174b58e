#include "protocol/exchange.h"

#include <gtest/gtest.h>

#include "protocol/library_loader.h"
#include "protocol/protocol.h"
#include "protocol/scripted_transport.h"

namespace zorv::protocol {
namespace {

TEST(LibraryLoaderTest, AMissingLibraryIsNamed) {
  auto missing = LibraryLoader::Open("libzorv-missing.so.0");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message(),
            "The library libzorv-missing.so.0 is needed to talk to the CLI server but could not "
            "be loaded.");
  EXPECT_TRUE(IsUserFacingFailure(missing.error()));
  ASSERT_NE(missing.error().Cause(), nullptr);
#ifndef _WIN32
  // The system's own text names the library (Windows says "Module not found").
  EXPECT_NE(missing.error().Cause()->Message().find("libzorv-missing.so.0"), std::string::npos);
#endif

  auto curl = LibraryLoader::Open("libcurl.so.4");
  ASSERT_TRUE(curl) << curl.error().Message();
  EXPECT_NE(curl->Symbol("curl_easy_init"), nullptr);
  EXPECT_EQ(curl->Symbol("curl_no_such_function"), nullptr);
  ASSERT_TRUE(curl->Failure());
  EXPECT_EQ(curl->Failure()->Message().rfind("The library libcurl.so.4 is needed", 0), 0u);
}

TEST(ExchangeTest, FailuresInTheirOwnWordsFollowTheEndpointsMessage) {
  ScriptedTransport transport;
  FakeClock clock;
  const Connection connection{transport, clock};
  transport.Fail(LibraryFailure("libcurl.so.4", "not found"))
      .Fail(UserFacingFailure("No answer in time.", "timed out", true))
      .Fail("Connection refused");
  const ServerContext context{"https://cli.example.com", "s", "sub", "", connection};
  const CommandExecutionRequest command{"list", "accounts/subaccount", {}};
  struct Case {
    std::string message;
    bool correlationID;
  } cases[] = {
      {"Error while sending command to server\nThe library libcurl.so.4 is needed to talk to the "
       "CLI server but could not be loaded.",
       false},
      {"Error while sending command to server\nNo answer in time.", true},
      {"Error while sending command to server", false},
  };
  for (const auto& c : cases) {
    const auto r = PostCommand(context, "sub", command);
    ASSERT_TRUE(r.Error);
    EXPECT_EQ(r.Error->Message(), c.message);
    EXPECT_EQ(r.Error->WithCorrelationID(), c.correlationID) << c.message;
    ASSERT_NE(r.Error->Cause(), nullptr);
  }
}

}  // namespace
}  // namespace zorv::protocol
