#include "server.h"

#include <httplib.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "compression.h"
#include "http_util.h"
#include "service.h"
#include "tls_cert.h"

namespace zorv::sandbox {

namespace {

// Headers the HTTP library adds to every request for its own use.
bool pseudoHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

void replaceHeader(httplib::Response& res, const std::string& name, const std::string& value) {
  res.headers.erase(name);
  res.set_header(name, value);
}

// The path as it may be written to a log: a browser login ID opens a pending
// sign-in and is left out.
std::string loggableTarget(const httplib::Request& req) {
  const auto route = ParseRoute(req.path);
  if (!route || route->area != "login" || route->rest.size() < 2 || route->rest[0] != "browser" ||
      route->rest[1] == "idp") {
    return req.target;
  }
  std::string out = "/login/" + route->version + "/browser/***";
  for (size_t i = 2; i < route->rest.size(); ++i) out += "/" + route->rest[i];
  return out;
}

// Whether the request this worker thread serves was counted as active; the
// HTTP library logs a request on the same thread once its answer is written.
thread_local bool tCounted = false;

Expected<std::string> prepareStateDir(const std::string& given, bool& owned) {
  owned = given.empty();
  std::error_code ec;
  if (!owned) {
    std::filesystem::create_directories(given, ec);
    if (ec) return Expected<std::string>::Fail("cannot create " + given + ": " + ec.message());
    return given;
  }
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "zorv-sandbox-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    return Expected<std::string>::Fail("cannot create a temporary folder");
  }
  return tmpl;
}

}  // namespace

class Server::Impl {
 public:
  Impl(Options options, SeedData seed)
      : options_(std::move(options)),
        state_(std::move(seed), options_.browserLoginTimeout, options_.subaccountCreationDelay),
        commands_(BuiltInCommands()),
        services_{state_, faults_, journal_, commands_, options_.testControls} {}

  ~Impl() { Stop(); }

  Expected<bool> Start();
  void Stop();

  std::string url;
  int port = 0;
  std::string caFile;

 private:
  Expected<bool> makeServer();
  void serve(const httplib::Request& req, httplib::Response& res);
  void serveContract(const httplib::Request& req, httplib::Response& res);
  void sleepFor(int ms);
  void log(const httplib::Request& req, const std::string& outcome);

  Options options_;
  State state_;
  Faults faults_;
  Journal journal_;
  CommandRegistry commands_;
  Services services_;
  std::shared_ptr<Certificate> cert_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
  std::atomic<int> active_{0};  // requests whose answer is not written yet
  std::string stateDir_;
  bool ownsStateDir_ = false;
  bool stopped_ = false;
};

Expected<bool> Server::Impl::makeServer() {
  if (!options_.tls) {
    http_ = std::make_unique<httplib::Server>();
    return true;
  }
  auto dir = prepareStateDir(options_.stateDir, ownsStateDir_);
  if (!dir.ok()) return Expected<bool>::Fail(dir.error());
  stateDir_ = dir.value();
  auto cert = Certificate::Create();
  if (!cert.ok()) return Expected<bool>::Fail("cannot make a certificate: " + cert.error());
  cert_ = cert.value();
  caFile = (std::filesystem::path(stateDir_) / "ca.pem").string();
  auto written = WriteFileAtomically(caFile, cert_->Pem());
  if (!written.ok()) return written;
  auto tls = std::make_unique<httplib::SSLServer>(cert_->cert(), cert_->key());
  if (!tls->is_valid()) return Expected<bool>::Fail("cannot set up TLS");
  http_ = std::move(tls);
  return true;
}

Expected<bool> Server::Impl::Start() {
  // A client that goes away must not end the process through SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  auto made = makeServer();
  if (!made.ok()) return made;
  http_->set_tcp_nodelay(true);
  // Address reuse, but no shared port: a second server on a busy port must fail.
  http_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Idle connections are closed soon, so that stopping takes little time.
  http_->set_keep_alive_timeout(1);
  http_->set_keep_alive_max_count(1000);
  http_->set_read_timeout(10);
  http_->set_write_timeout(10);
  // Large enough for what the scaling benchmarks serve: catalogues of about
  // 100 MB, answers of about 250 MB.
  http_->set_payload_max_length(size_t{512} << 20);
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    serve(req, res);
    CompressAnswer(req, res);
  };
  http_->Get(".*", handler).Post(".*", handler).Put(".*", handler).Delete(".*", handler);
  http_->Patch(".*", handler).Options(".*", handler);
  http_->set_logger([this](const httplib::Request&, const httplib::Response&) {
    if (tCounted) --active_;
    tCounted = false;
  });
  http_->set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                  const std::exception_ptr&) { res.status = 500; });
  port = options_.port == 0
             ? http_->bind_to_any_port("127.0.0.1")
             : (http_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
  if (port <= 0) {
    return Expected<bool>::Fail("cannot listen on 127.0.0.1:" + std::to_string(options_.port));
  }
  thread_ = std::thread([this] {
    http_->listen_after_bind();
    finished_ = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!http_->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  url = std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
  return true;
}

void Server::Impl::Stop() {
  if (stopped_) return;
  stopped_ = true;
  {
    std::lock_guard lock(state_.mu);
    state_.stopping = true;
  }
  state_.changed.notify_all();
  if (http_) http_->stop();
  if (thread_.joinable()) {
    // Idle keep-alive connections hold their workers until they time out:
    // once every answer being prepared is written, they are cut.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!finished_ && active_ > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!finished_) DropConnectionsOnPort(port);
    thread_.join();
  }
  std::error_code ec;
  if (ownsStateDir_) std::filesystem::remove_all(stateDir_, ec);
}

void Server::Impl::sleepFor(int ms) {
  std::unique_lock lock(state_.mu);
  state_.changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return state_.stopping; });
}

void Server::Impl::log(const httplib::Request& req, const std::string& outcome) {
  if (options_.log) options_.log(req.method + " " + loggableTarget(req) + " -> " + outcome);
}

void Server::Impl::serve(const httplib::Request& req, httplib::Response& res) {
  if (!tCounted) ++active_;  // else the last request of this thread was never logged
  tCounted = true;
  if (std::string_view(req.path).substr(0, kControlPrefix.size()) == kControlPrefix) {
    if (options_.testControls) {
      HandleControls(services_, req, res);
    } else {
      SendEmpty(res, 404);
    }
    return log(req, std::to_string(res.status));
  }
  serveContract(req, res);
}

// A request of the server contract: journaled, possibly hit by a fault rule.
void Server::Impl::serveContract(const httplib::Request& req, httplib::Response& res) {
  JournalEntry entry{0, req.method, req.target, {}, req.body, 0, 0};
  for (const auto& [name, value] : req.headers) {
    if (!pseudoHeader(name)) entry.headers.emplace_back(name, value);
  }
  const uint64_t sequence = journal_.Record(std::move(entry));
  const std::optional<FaultRule> fault = faults_.Take(req.method, req.target);
  if (fault && fault->delayMs > 0) sleepFor(fault->delayMs);
  if (fault && fault->drop) {
    DropConnection(req);
    --active_;  // nothing will be written
    tCounted = false;
    journal_.Answered(sequence, 0, fault->id);
    return log(req, "dropped");
  }
  if (fault && fault->AnswersAtOnce()) {
    res.status = fault->AnswerStatus();
    if (fault->retryAfter) res.set_header("Retry-After", *fault->retryAfter);
    if (fault->clientUpdate) res.set_header("X-TAZU-Client-Update", "Required");
    if (!fault->redirect.empty()) res.set_header("Location", fault->redirect);
  } else {
    HandleRequest(services_, req, res);
  }
  if (fault) {
    if (!fault->serverMessage.empty()) {
      replaceHeader(res, "X-TAZU-Server-Message", fault->serverMessage);
    }
    if (fault->backendStatus) replaceHeader(res, "X-TAZU-Backend-Status", *fault->backendStatus);
    for (const auto& [name, value] : fault->headers) replaceHeader(res, name, value);
    if (auto body = fault->Body()) {
      std::string type = fault->contentType;
      if (type.empty())
        type = res.has_header("Content-Type") ? res.get_header_value("Content-Type") : "text/plain";
      res.headers.erase("Content-Type");
      res.set_content(*body, type);
    }
  }
  {
    std::lock_guard lock(state_.mu);
    replaceHeader(res, "X-TAZU-Server-Version", state_.serverVersion);
  }
  journal_.Answered(sequence, res.status, fault ? fault->id : 0);
  std::string outcome = std::to_string(res.status);
  if (res.has_header("X-TAZU-Backend-Status")) {
    outcome += " (backend " + res.get_header_value("X-TAZU-Backend-Status") + ")";
  }
  if (fault) outcome += " (fault rule " + std::to_string(fault->id) + ")";
  log(req, outcome);
}

Expected<std::unique_ptr<Server>> Server::Start(Options options) {
  auto seed =
      options.seedText.empty() ? LoadSeed(options.seedFile) : ParseSeed(options.seedText, "");
  if (!seed.ok()) return Expected<std::unique_ptr<Server>>::Fail(seed.error());
  auto impl = std::make_unique<Impl>(std::move(options), std::move(seed).value());
  auto started = impl->Start();
  if (!started.ok()) return Expected<std::unique_ptr<Server>>::Fail(started.error());
  return std::unique_ptr<Server>(new Server(std::move(impl)));
}

Server::Server(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Server::~Server() = default;
void Server::Stop() { impl_->Stop(); }
const std::string& Server::Url() const { return impl_->url; }
int Server::Port() const { return impl_->port; }
const std::string& Server::CaFile() const { return impl_->caFile; }

}  // namespace zorv::sandbox
