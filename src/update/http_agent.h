#pragma once
// The HTTPS agent that every network task builds for itself: HTTPS only (for
// redirects too, at most 5), TLS 1.2 and up, the built-in roots and nothing
// else, no proxy, the user agent "Orvessa/0.8.0", a connect time-out and a
// read time-out. A status of 400 or more is an error, found before any body
// byte is handed out. One request at a time; agents are never shared between
// threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "update/update_config.h"

namespace orvessa {

// Whole-text reads stop here: a longer body is an error.
inline constexpr uint64_t MAX_TEXT_BYTES = 10ull * 1024 * 1024;

struct HttpFailure {
  std::string text;  // for the user
  int status = 0;    // the HTTP status when that was the failure; 0 for a transport error
};

struct HttpTransfer;

// A response with a status below 400 whose headers have arrived; the body
// follows as it is read. Reading after a newer request of the same agent fails.
class HttpResponse {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  HttpResponse(std::shared_ptr<HttpTransfer> transfer, int status, Headers headers);
  HttpResponse(HttpResponse&&) noexcept;
  HttpResponse& operator=(HttpResponse&&) noexcept;
  ~HttpResponse();

  int status() const { return status_; }
  // The value of the first header of that name (compared without case), trimmed.
  std::optional<std::string> header(std::string_view name) const;
  // Up to buffer.size() bytes of the body; 0 at its end. A broken or stalled
  // transfer is an error with the client's text.
  Result<size_t> read(std::span<uint8_t> buffer);
  // The rest of the body, which must be UTF-8 and at most MAX_TEXT_BYTES.
  Result<std::string> read_text();

 private:
  std::shared_ptr<HttpTransfer> transfer_;
  uint64_t request_ = 0;
  int status_ = 0;
  Headers headers_;  // of the final response, in order
};

using HttpReply = std::variant<HttpResponse, HttpFailure>;

class HttpAgent {
 public:
  explicit HttpAgent(std::shared_ptr<const UpdateConfig> config);
  HttpAgent(HttpAgent&&) noexcept;
  HttpAgent& operator=(HttpAgent&&) noexcept;
  ~HttpAgent();

  // GET of an https:// address. Status 400 and above fails with
  // "{url}: status code {n}", followed by " (redirected from {first url})"
  // when the request was redirected.
  HttpReply get(std::string_view url);

 private:
  std::shared_ptr<HttpTransfer> transfer_;
};

// A new agent from the current configuration (see update_config.h).
HttpAgent http_agent();

}  // namespace orvessa
