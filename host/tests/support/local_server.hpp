#pragma once
// Real servers on 127.0.0.1 for download tests: a cpp-httplib HTTP(S) server and a bare
// TCP server for answers no well-behaved HTTP server gives. Never any other address.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/socket.hpp"

namespace lindvor::test {

// Register routes on server() first, then start(); stops and joins on destruction.
class LocalServer {
 public:
  explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>(),
                       std::string scheme = "http")
      : m_server(std::move(server)), m_scheme(std::move(scheme)) {}
  ~LocalServer() { stop(); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  httplib::Server& server() { return *m_server; }

  void start() {
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("test server cannot bind");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void stop() {
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
  }

  [[nodiscard]] int port() const { return m_port; }
  [[nodiscard]] std::string url(const std::string& path) const {
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
  }

 private:
  std::unique_ptr<httplib::Server> m_server;
  std::string m_scheme;
  int m_port = 0;
  std::thread m_thread;
};

// Each accepted connection runs `handler(fd, stopping)` on its own thread. stop() wakes
// handlers that wait (their sockets are shut down) and joins them.
class RawTcpServer {
 public:
  using Handler = std::function<void(int fd, const std::atomic<bool>& stopping)>;

  explicit RawTcpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listener = net::open_tcp();
    m_port = m_listener < 0 ? 0 : net::listen_on_loopback(m_listener, 8);
    if (m_port == 0) throw std::runtime_error("raw test server cannot listen");
    m_acceptor = std::thread([this] { accept_loop(); });
  }
  ~RawTcpServer() { stop(); }
  RawTcpServer(const RawTcpServer&) = delete;
  RawTcpServer& operator=(const RawTcpServer&) = delete;

  [[nodiscard]] int port() const { return m_port; }
  [[nodiscard]] int accepted() const { return m_accepted.load(); }
  [[nodiscard]] std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
  }

  void stop() {
    if (m_stopping.exchange(true)) return;
    m_acceptor.join();
    {
      const std::lock_guard lock(m_mutex);
      for (const int fd : m_connections) net::shutdown_both(fd);
    }
    for (auto& worker : m_workers) worker.join();
    for (const int fd : m_connections) net::close_socket(fd);
    net::close_socket(m_listener);
  }

  // Reads until the blank line that ends a request head (or the peer goes away) and
  // returns the request's target ("/x"); empty when no request line came.
  static std::string read_request_head(int fd) {
    std::string seen;
    char chunk[1024];
    while (seen.find("\r\n\r\n") == std::string::npos) {
      const auto n = net::receive(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      seen.append(chunk, static_cast<std::size_t>(n));
    }
    const auto start = seen.find(' ');
    const auto end = seen.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return {};
    return seen.substr(start + 1, end - start - 1);
  }

  // Tells whether every byte went out: false once the peer has gone away.
  static bool send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const auto n = net::send_some(fd, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  void accept_loop() {
    while (!m_stopping) {
      if (net::poll_readable(m_listener, 20) <= 0) continue;
      const int fd = net::accept_one(m_listener);
      if (fd < 0) continue;
      const std::lock_guard lock(m_mutex);
      m_connections.push_back(fd);
      ++m_accepted;
      m_workers.emplace_back([this, fd] { m_handler(fd, m_stopping); });
    }
  }

  Handler m_handler;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_accepted{0};
  std::mutex m_mutex;
  std::vector<int> m_connections;
  std::vector<std::thread> m_workers;
  std::thread m_acceptor;
};

// A listener that never accepts and whose queue is already full: the kernel drops further
// connection attempts unanswered, as a host that does not reply would.
class UnansweredListener {
 public:
  UnansweredListener() {
    m_listener = net::open_tcp();
    m_filler = net::open_tcp();
    m_port = m_listener < 0 || m_filler < 0 ? 0 : net::listen_on_loopback(m_listener, 0);
    if (m_port == 0 || !net::connect_to_loopback(m_filler, m_port)) {
      throw std::runtime_error("unanswered test listener cannot listen");
    }
    // The queue (one place for a backlog of 0) is full once the filler waits in it.
    if (net::poll_readable(m_listener, 5000) != 1) throw std::runtime_error("unanswered test listener did not fill");
  }
  ~UnansweredListener() { stop(); }
  UnansweredListener(const UnansweredListener&) = delete;
  UnansweredListener& operator=(const UnansweredListener&) = delete;

  // Connection attempts still waiting are then refused.
  void stop() {
    if (m_listener < 0) return;
    net::close_socket(m_filler);
    net::close_socket(m_listener);
    m_listener = -1;
  }

  [[nodiscard]] int port() const { return m_port; }

 private:
  int m_listener = -1;
  int m_filler = -1;
  int m_port = 0;
};

}  // namespace lindvor::test
