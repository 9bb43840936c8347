// A cpp-httplib server on 127.0.0.1 at a free port, run on its own thread for the life of a test fixture,
// plus a helper that runs engine frames until an HTTP result has come back.
#pragma once
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/engine.h"

namespace k9::test {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }
  // Starts listening after the routes are set (the socket listens on return; accepting runs on the thread).
  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before the accept loop runs would be lost and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Runs frames until `done()` holds or `limitSeconds` of wall time have gone (network results arrive in real
// time, not in simulated frames). Returns whether `done()` held.
inline bool PumpUntil(Engine& engine, const std::function<bool()>& done, double limitSeconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace k9::test
