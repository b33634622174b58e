// Answers are compressed with gzip for clients that accept it, never twice,
// and stay plain for the others.
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include "server.h"

namespace zorv::sandbox {
namespace {

std::string gunzip(const std::string& in) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);
  std::string out;
  char buffer[1 << 16];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "<broken gzip>";
}

TEST(Compression, GzipForClientsThatAcceptItPlainOtherwise) {
  auto started = Server::Start({});
  ASSERT_TRUE(started.ok()) << started.error();
  httplib::Client client(started.value()->Url());
  client.set_decompress(false);
  const std::string path = "/commandMetadata/v1.0.0";

  const auto plain = client.Get(path);
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->status, 200);
  EXPECT_FALSE(plain->has_header("Content-Encoding"));
  EXPECT_EQ(plain->body.front(), '{');

  struct Case {
    std::string accepted;
    std::string encoding;  // empty: sent plain
  } cases[] = {
      {"br, gzip, deflate", "gzip"}, {"gzip", "gzip"},
      {"gzip;q=0.5, br", "gzip"},    {"br", ""},
      {"gzip;q=0, br", ""},          {"gzip;q=0.0", ""},
      {"gzip; q=0.000, br", ""},     {"gzip;q=0.001", "gzip"},
  };
  for (const auto& c : cases) {
    const auto r = client.Get(path, {{"Accept-Encoding", c.accepted}});
    ASSERT_TRUE(r) << c.accepted;
    EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding) << c.accepted;
    EXPECT_EQ(r->get_header_value_count("Content-Encoding"), c.encoding.empty() ? 0u : 1u);
    EXPECT_EQ(r->get_header_value("Content-Type"), plain->get_header_value("Content-Type"));
    EXPECT_EQ(c.encoding.empty() ? r->body : gunzip(r->body), plain->body) << c.accepted;
  }
}

}  // namespace
}  // namespace zorv::sandbox
