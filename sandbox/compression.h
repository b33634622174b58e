#pragma once

#include <httplib.h>

namespace zorv::sandbox {

// Compresses a text answer with gzip at the fastest level when the client
// accepts gzip, so that timings through the sandbox measure the client and
// not the compressor, and hands every text answer to the HTTP library as it
// is to be sent (the library would otherwise compress it again, with brotli
// at its slowest level). An answer that already names its encoding, such as
// one a fault rule made, is sent untouched.
void CompressAnswer(const httplib::Request& req, httplib::Response& res);

}  // namespace zorv::sandbox
