#include "compression.h"

#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace zorv::sandbox {
namespace {

// The media types worth compressing: text of any kind.
bool compressible(const std::string& type) {
  if (type.rfind("text/", 0) == 0) return type.rfind("text/event-stream", 0) != 0;
  for (const char* t : {"application/json", "application/javascript", "application/xml",
                        "application/xhtml+xml", "image/svg+xml"}) {
    if (type.rfind(t, 0) == 0) return true;
  }
  return false;
}

// Whether "gzip" is among the accepted encodings and not refused with q=0.
bool acceptsGzip(const httplib::Request& req) {
  const std::string accepted = req.get_header_value("Accept-Encoding");
  size_t at = accepted.find("gzip");
  if (at == std::string::npos) return false;
  const size_t end = accepted.find(',', at);
  std::string parameters = accepted.substr(at + 4, end == std::string::npos ? end : end - at - 4);
  std::erase(parameters, ' ');
  // A weight of zero ("q=0", "q=0.0", ...) refuses the coding.
  if (parameters.rfind(";q=", 0) != 0) return true;
  return std::strtod(parameters.c_str() + 3, nullptr) > 0.0;
}

bool gzip(const std::string& in, std::string& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

}  // namespace

void CompressAnswer(const httplib::Request& req, httplib::Response& res) {
  if (res.body.empty()) return;
  const std::string type = res.get_header_value("Content-Type");
  if (!res.has_header("Content-Encoding")) {
    if (!compressible(type)) return;
    std::string compressed;
    if (acceptsGzip(req) && gzip(res.body, compressed)) {
      res.body.swap(compressed);
      res.set_header("Content-Encoding", "gzip");
    }
  }
  // A content provider of known length is sent as it is.
  auto body = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  res.headers.erase("Content-Type");
  res.set_content_provider(body->size(), type,
                           [body](size_t offset, size_t length, httplib::DataSink& sink) {
                             return sink.write(body->data() + offset, length);
                           });
}

}  // namespace zorv::sandbox
