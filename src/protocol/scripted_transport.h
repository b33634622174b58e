#pragma once

#include <deque>
#include <string>
#include <vector>

#include "protocol/http_client.h"
#include "protocol/transport.h"

namespace zorv::protocol {

// A transport that answers from a script and records what was sent; for the
// unit tests of the endpoints.
class ScriptedTransport : public Transport {
 public:
  ScriptedTransport() = default;
  ScriptedTransport(const ScriptedTransport&) = delete;
  ScriptedTransport& operator=(const ScriptedTransport&) = delete;

  // Queues an answer with status, header fields and body.
  ScriptedTransport& Answer(int status,
                            std::vector<std::pair<std::string, std::string>> headers = {},
                            std::string body = {}) {
    Response r;
    r.StatusCode = status;
    for (auto& [n, v] : headers) r.Header.Add(std::move(n), std::move(v));
    r.Body = std::move(body);
    script_.emplace_back(std::move(r));
    return *this;
  }
  ScriptedTransport& Answer(Response response) {
    script_.emplace_back(std::move(response));
    return *this;
  }
  // Queues a failure to get any answer.
  ScriptedTransport& Fail(std::string text) {
    script_.emplace_back(usererr::Error::Technical(std::move(text)));
    return *this;
  }
  ScriptedTransport& Fail(usererr::Error failure) {
    script_.emplace_back(std::move(failure));
    return *this;
  }

  usererr::Result<Response> Send(const Request& request) override {
    sent_.push_back(request);
    if (script_.empty()) return usererr::Error::Technical("no scripted answer");
    auto next = std::move(script_.front());
    script_.pop_front();
    return next;
  }

  const std::vector<Request>& Sent() const { return sent_; }
  const Request& Last() const { return sent_.back(); }

 private:
  std::deque<usererr::Result<Response>> script_;
  std::vector<Request> sent_;
};

// A clock that only moves when slept on (or advanced by hand).
class FakeClock : public Clock {
 public:
  FakeClock() = default;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  double Now() override { return now_; }
  void Sleep(int seconds) override {
    sleeps_.push_back(seconds);
    now_ += seconds;
  }
  void Advance(double seconds) { now_ += seconds; }
  const std::vector<int>& Sleeps() const { return sleeps_; }

 private:
  double now_ = 1000.0;
  std::vector<int> sleeps_;
};

}  // namespace zorv::protocol
