#include "protocol/metadata.h"

#include <gtest/gtest.h>

#include "protocol/scripted_transport.h"
#include "support/client/client.h"

namespace zorv::protocol {
namespace {

const std::string kServer = "https://cli.example.com";

class MetadataTest : public ::testing::Test {
 protected:
  ScriptedTransport transport;
  FakeClock clock;
  const Connection connection{transport, clock};
};

TEST_F(MetadataTest, ConditionalRequest) {
  transport.Answer(200, {{"X-TAZU-Server-Version", "2.5.0"}}, R"({"groups":[]})");
  auto fresh = FetchCommandMetadata(connection, kServer, "");
  ASSERT_FALSE(fresh.Error);
  EXPECT_EQ(fresh.Metadata, R"({"groups":[]})");
  EXPECT_EQ(fresh.Etag, "");
  EXPECT_EQ(fresh.ServerVersion, "2.5.0");
  const Request& first = transport.Last();
  EXPECT_EQ(first.Method, "GET");
  EXPECT_EQ(first.URL, kServer + "/commandMetadata/" + client::VersionWithPrefix());
  ASSERT_TRUE(first.Header.Find("If-None-Match"));
  EXPECT_EQ(first.Header.Get("If-None-Match"), "");
  for (const char* absent : {"X-TAZU-SessionId", "X-TAZU-Subdomain", "X-TAZU-Format"}) {
    EXPECT_FALSE(first.Header.Has(absent)) << absent;
  }
  // Huge pages cost the catalogue download more in the kernel than they save.
  EXPECT_FALSE(first.LargeBodyInHugePages);

  transport.Answer(304, {{"x-tazu-server-version", "2.6.0"}});
  auto same = FetchCommandMetadata(connection, kServer, "\"tag-1\"");
  ASSERT_FALSE(same.Error);
  EXPECT_EQ(same.Metadata, "");
  EXPECT_EQ(same.Etag, "\"tag-1\"");
  EXPECT_EQ(same.ServerVersion, "2.6.0");
  EXPECT_EQ(transport.Last().Header.Get("If-None-Match"), "\"tag-1\"");

  transport.Answer(200, {{"etag", "\"tag-2\""}}, "{}");
  auto changed = FetchCommandMetadata(connection, kServer, "\"tag-1\"");
  ASSERT_FALSE(changed.Error);
  EXPECT_EQ(changed.Etag, "\"tag-2\"");
  EXPECT_EQ(changed.Metadata, "{}");
}

TEST_F(MetadataTest, Failures) {
  struct Case {
    std::function<void()> script;
    std::string message;
    bool correlationID;
  } cases[] = {
      {[&] {
         transport.Answer(404, {{"X-TAZU-Server-Version", "9"}});
       },
       "Unexpected response code 404", true},
      {[&] {
         transport.Answer(429, {{"Retry-After", "1"}, {"X-TAZU-Server-Version", "9"}});
       },
       "Unexpected response code 429", true},
      {[&] {
         transport.Answer(412, {{"X-TAZU-Client-Update", "Required"},
                                {"X-TAZU-Server-Message", "Please update<br>now"},
                                {"X-TAZU-Server-Version", "9"}});
       },
       "Please update\nnow", false},
      {[&] {
         Response r;
         r.StatusCode = 200;
         r.Header.Add("X-TAZU-Server-Version", "9");
         r.BodyError = usererr::Error::Technical("transfer closed");
         transport.Answer(r);
       },
       "Error reading metadata response body", false},
  };
  for (const auto& c : cases) {
    c.script();
    auto r = FetchCommandMetadata(connection, kServer, "t");
    ASSERT_TRUE(r.Error) << c.message;
    EXPECT_EQ(r.Error->Message(), c.message);
    EXPECT_EQ(r.Error->ExitCode(), usererr::ExitCode::Error);
    EXPECT_EQ(r.Error->WithCorrelationID(), c.correlationID) << c.message;
    EXPECT_EQ(r.ServerVersion, "9") << c.message;
    EXPECT_EQ(r.Metadata, "");
  }
  // Nothing is retried.
  EXPECT_EQ(transport.Sent().size(), std::size(cases));

  transport.Answer(301, {{"Location", "https://other.example.com"}});
  auto redirected = FetchCommandMetadata(connection, kServer, "");
  ASSERT_TRUE(redirected.Error);
  EXPECT_EQ(redirected.Error->Message(), "Error loading commands from server");
  EXPECT_TRUE(redirected.Error->WithCorrelationID());
  EXPECT_EQ(redirected.Error->Cause()->Message(), "Redirect is not supported");
}

}  // namespace
}  // namespace zorv::protocol
