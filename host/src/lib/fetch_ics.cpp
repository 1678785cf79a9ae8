#include "src/lib/fetch_ics.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <tuple>

#include "shell/core/text_codec.hpp"
#include "src/lib/ca_bundle.hpp"
#include "src/lib/proxy_env.hpp"
#include "src/lib/url.hpp"

namespace lindvor::host {
namespace {

constexpr const char* user_agent = "Tarvesk Lindvor/0.1";
constexpr const char* accept_header = "Accept: text/calendar, application/octet-stream, text/plain";
constexpr long max_redirects = 10;
constexpr curl_off_t max_body_bytes = 64 * 1024 * 1024;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// What the callbacks learn while the transfer runs.
struct Transfer {
  CURL* handle = nullptr;
  std::string body;
  bool status_line_next = true;  // the next header line begins a response head
  bool head_malformed = false;    // stopped at a status line that does not parse
  bool location_seen = false;     // in the response head being read
  long last_status = 0;           // of the last complete response head
  bool body_started = false;      // a 2xx head is complete: what follows is the body
  bool status_refused = false;    // stopped at a head outside 200-299, body unread
  // Body bytes of every response, the dropped bodies of followed redirects included, as
  // libcurl counts them: anew for each request.
  curl_off_t earlier_bodies = 0;  // of the responses before the one being read
  curl_off_t current_body = 0;    // of the one being read
  bool body_too_large = false;    // stopped past max_body_bytes in all

  // libcurl starts a request, the first or a followed redirect's. Its answer begins with a
  // status line even when the head before was cut off (libcurl follows a Location when the
  // connection closes inside a head, or a line of it begins with NUL), and libcurl counts
  // its body from 0 again.
  void start_request() {
    status_line_next = true;
    earlier_bodies += current_body;
    current_body = 0;
  }

  // Takes libcurl's count for the response being read; false once past the cap.
  bool count_body(curl_off_t received) {
    current_body = std::max(current_body, received);
    body_too_large = body_too_large || earlier_bodies + current_body > max_body_bytes;
    return !body_too_large;
  }
};

bool has_value_after_colon(std::string_view line) {
  const auto value = line.substr(line.find(':') + 1);
  return value.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// "HTTP/1.1 200 OK": the version, a blank, three digits, then a blank or the line's end.
// libcurl takes a status line it cannot parse for a 200.
bool is_status_line(std::string_view line) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return line.size() >= 12 && line.starts_with("HTTP/1.") && digit(line[7]) && line[8] == ' ' &&
         line[9] >= '1' && line[9] <= '9' && digit(line[10]) && digit(line[11]) &&
         (line.size() == 12 || line[12] == ' ' || line[12] == '\r' || line[12] == '\n');
}

// Sees every header line of every response, redirects included.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (transfer.body_started) return length;  // trailers after a chunked body
  if (transfer.status_line_next) {
    transfer.status_line_next = false;
    transfer.location_seen = false;
    if (!is_status_line(line)) {
      transfer.head_malformed = true;
      return 0;
    }
  } else if (shell::starts_with_ignoring_ascii_case(line, "location:")) {
    transfer.location_seen = has_value_after_colon(line);
  } else if (line.starts_with('\r') || line.starts_with('\n')) {
    // libcurl ends a head at an empty line and at any line that begins with CR,
    // whatever follows on it.
    transfer.status_line_next = true;
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    // An interim response; the real one follows. libcurl takes a 101 it did not ask for
    // as the final response instead, with its body after it.
    if (status < 200 && status != 101) return length;
    transfer.last_status = status;
    if (status >= 200 && status <= 299) {
      transfer.body_started = true;
    } else if (!(status >= 300 && status <= 399 && transfer.location_seen)) {
      transfer.status_refused = true;
      return 0;  // stops the transfer before any of the body is read
    }
  }
  return length;
}

int on_request_start(void* user, char*, char*, int, int) {
  static_cast<Transfer*>(user)->start_request();
  return CURL_PREREQFUNC_OK;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (!transfer.body_started) {
    // The body of a redirect that is not followed after all.
    transfer.status_refused = true;
    return 0;
  }
  if (!transfer.count_body(static_cast<curl_off_t>(transfer.body.size() + size * count))) return 0;
  try {
    transfer.body.append(data, size * count);
  } catch (...) {
    return 0;  // out of memory: no exception may cross libcurl
  }
  return size * count;
}

// Runs while any response is read, also the body of a followed redirect, which libcurl
// reads without passing it to on_body.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->count_body(received) ? 0 : 1;
}

std::string http_status_text(long status) { return "HTTP-fejl: " + std::to_string(status); }

// The one place that turns the outcome of a transfer into the page's text.
std::string failure_text(CURLcode code, const Transfer& transfer, const std::string& url_suffix) {
  if (transfer.body_too_large) return "response body larger than 64 MiB";
  // A head that does not parse fails as sending does, and so does a stall or the time
  // limit, head or body.
  if (code == CURLE_OPERATION_TIMEDOUT || transfer.head_malformed) return "error sending request" + url_suffix;
  if (transfer.body_started) return "error decoding response body";
  // A complete head that was neither 2xx nor followed as a redirect; a redirect whose
  // target cannot be followed ends in a URL error and reports its own status too.
  const bool unfollowed = transfer.status_refused ||
                          (transfer.last_status >= 300 &&
                           (code == CURLE_OK || code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL));
  if (unfollowed) return http_status_text(transfer.last_status);
  switch (code) {
    case CURLE_TOO_MANY_REDIRECTS:
      return "error following redirect" + url_suffix;
    case CURLE_URL_MALFORMAT:
      return "builder error" + url_suffix;
    default:
      // CURLE_OK lands here when the connection closed inside the response head, and
      // CURLE_UNSUPPORTED_PROTOCOL when the answer is not HTTP at all.
      return "error sending request" + url_suffix;
  }
}

bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

class Options {
 public:
  explicit Options(CURL* handle) : m_handle(handle) {}
  template <typename T>
  void operator()(CURLoption option, T value) {
    m_ok = m_ok && curl_easy_setopt(m_handle, option, value) == CURLE_OK;
  }
  // For an option the TLS back end may lack, where lacking it leaves nothing to undo.
  template <typename T>
  void unless_not_built_in(CURLoption option, T value) {
    const CURLcode code = curl_easy_setopt(m_handle, option, value);
    m_ok = m_ok && (code == CURLE_OK || code == CURLE_NOT_BUILT_IN);
  }
  [[nodiscard]] bool ok() const { return m_ok; }

 private:
  CURL* m_handle;
  bool m_ok = true;
};

}  // namespace

FetchResult fetch_ics(const std::string& url, const FetchOptions& options) {
  auto target = parse_url(url);
  if (!target) return FetchFailure{"builder error"};

  const std::string username = shell::percent_decode(target->username());
  const std::string password = shell::percent_decode(target->password());
  target->remove_credentials();
  const std::string url_suffix = " for url (" + target->serialize() + ")";
  const std::string scheme = target->scheme();
  // An http or https URL always has a host: the parser refuses one without.
  if (scheme != "http" && scheme != "https") return FetchFailure{"builder error" + url_suffix};
  target->remove_fragment();
  const std::string request_url = target->serialize();

  if (!curl_ready()) return FetchFailure{"builder error"};
  const EasyHandle handle(curl_easy_init());
  HeaderList headers(curl_slist_append(nullptr, accept_header));
  if (!handle || !headers) return FetchFailure{"builder error"};

  const std::string_view roots = options.ca_bundle_pem ? std::string_view(*options.ca_bundle_pem)
                                                       : compiled_in_ca_bundle();
  curl_blob roots_blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_COPY};
  const ProxySettings proxy = proxy_from_environment(scheme);
  Transfer transfer;
  transfer.handle = handle.get();

  Options set(handle.get());
  set(CURLOPT_URL, request_url.c_str());
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, max_redirects);
  set(CURLOPT_USERAGENT, user_agent);
  set(CURLOPT_HTTPHEADER, headers.get());
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FORBID_REUSE, 1L);
  if (!username.empty() || !password.empty()) {
    set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    set(CURLOPT_USERNAME, username.c_str());
    set(CURLOPT_PASSWORD, password.c_str());
  }
  // An empty proxy text also stops libcurl from reading proxy variables itself.
  set(CURLOPT_PROXY, proxy.proxy.c_str());
  set(CURLOPT_NOPROXY, proxy.no_proxy.c_str());
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  for (const auto& [version, cainfo, capath, blob, ssl_options] :
       {std::tuple{CURLOPT_SSLVERSION, CURLOPT_CAINFO, CURLOPT_CAPATH, CURLOPT_CAINFO_BLOB, CURLOPT_SSL_OPTIONS},
        std::tuple{CURLOPT_PROXY_SSLVERSION, CURLOPT_PROXY_CAINFO, CURLOPT_PROXY_CAPATH,
                   CURLOPT_PROXY_CAINFO_BLOB, CURLOPT_PROXY_SSL_OPTIONS}}) {
    set(version, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(cainfo, static_cast<const char*>(nullptr));
    // Schannel reads no folder of certificates, so it has none to unset.
    set.unless_not_built_in(capath, static_cast<const char*>(nullptr));
    set(blob, &roots_blob);
    // Schannel would refuse every server whose revocation list it cannot reach (a
    // network that blocks it, a CA that names none); a certificate known to be revoked
    // is still refused. The other back ends check no revocation and ignore this.
    set(ssl_options, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
  }
  set(CURLOPT_PREREQFUNCTION, &on_request_start);
  set(CURLOPT_PREREQDATA, &transfer);
  set(CURLOPT_HEADERFUNCTION, &on_header);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_XFERINFOFUNCTION, &on_progress);
  set(CURLOPT_XFERINFODATA, &transfer);
  set(CURLOPT_NOPROGRESS, 0L);
  if (!set.ok()) return FetchFailure{"builder error"};

  const CURLcode code = curl_easy_perform(handle.get());
  if (code != CURLE_OK || !transfer.body_started) return FetchFailure{failure_text(code, transfer, url_suffix)};
  return shell::utf8_lossy(transfer.body);
}

}  // namespace lindvor::host
