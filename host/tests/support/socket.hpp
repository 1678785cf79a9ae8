#pragma once
// The few socket calls the test servers make, on POSIX sockets or on Winsock. A socket
// travels as an int: Windows' handles are 32-bit significant, so one fits losslessly.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>

namespace lindvor::test::net {

#ifdef _WIN32
using Native = SOCKET;
using Length = int;
inline Native native(int fd) { return static_cast<Native>(static_cast<std::intptr_t>(fd)); }
inline int from_native(Native socket) { return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket); }
inline void close_socket(int fd) { ::closesocket(native(fd)); }
inline void shutdown_both(int fd) { ::shutdown(native(fd), SD_BOTH); }
inline int poll_readable(int fd, int milliseconds) {
  WSAPOLLFD waiting{native(fd), POLLRDNORM, 0};
  return ::WSAPoll(&waiting, 1, milliseconds);
}
// Windows raises no signal when the peer has gone.
constexpr int no_signal = 0;
#else
using Native = int;
using Length = socklen_t;
inline Native native(int fd) { return fd; }
inline int from_native(Native socket) { return socket; }
inline void close_socket(int fd) { ::close(fd); }
inline void shutdown_both(int fd) { ::shutdown(fd, SHUT_RDWR); }
inline int poll_readable(int fd, int milliseconds) {
  pollfd waiting{fd, POLLIN, 0};
  return ::poll(&waiting, 1, milliseconds);
}
constexpr int no_signal = MSG_NOSIGNAL;
#endif

inline int open_tcp() { return from_native(::socket(AF_INET, SOCK_STREAM, 0)); }

// Binds to 127.0.0.1 on a free port and listens; the port, or 0 on failure.
inline int listen_on_loopback(int fd, int backlog) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Length length = sizeof address;
  if (::bind(native(fd), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(native(fd), backlog) != 0 ||
      ::getsockname(native(fd), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

inline bool connect_to_loopback(int fd, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return ::connect(native(fd), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

inline int accept_one(int listener) { return from_native(::accept(native(listener), nullptr, nullptr)); }

inline long receive(int fd, char* buffer, std::size_t size) {
  return static_cast<long>(::recv(native(fd), buffer, static_cast<int>(size), 0));
}

inline long send_some(int fd, const char* bytes, std::size_t size) {
  return static_cast<long>(::send(native(fd), bytes, static_cast<int>(size), no_signal));
}

}  // namespace lindvor::test::net
