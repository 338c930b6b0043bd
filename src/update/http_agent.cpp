// The HTTPS agent over libcurl. One easy handle inside a multi handle, so that
// a request returns as soon as its headers are in and the body is then pulled
// piece by piece: the caller sees the status before any body byte.
//
// Sections: the transfer state and curl's callbacks; driving the transfer;
// the agent; the response.
#include "update/http_agent.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "base/check.h"
#include "base/text.h"
#include "update/tls_trust.h"

namespace orvessa {

namespace {

// Body bytes held in memory before curl is asked to wait: bounds the memory of
// a transfer whatever the reader's pace.
constexpr size_t PAUSE_AT = 1 << 20;
constexpr int MAX_REDIRECTS = 5;

// curl calls this with its own types; the trust check works on OpenSSL's.
CURLcode on_ssl_context(CURL* curl, void* ssl_ctx, void* trust) {
  return static_cast<CURLcode>(TlsTrust::on_ssl_context(curl, ssl_ctx, trust));
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { ORV_CHECK(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK, "curl_global_init failed"); });
}

}  // namespace

// ---- The transfer state and curl's callbacks -----------------------------------------

// One agent's connection machinery and its request in progress. Touched only
// by the thread that owns the agent.
struct HttpTransfer {
  std::shared_ptr<const UpdateConfig> config;
  std::unique_ptr<TlsTrust> trust;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* resolve = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  std::string setup_error;  // set when the agent could not be built; every request fails with it

  uint64_t request = 0;   // raised by every request; a response reads only its own
  bool attached = false;  // `easy` is in `multi`

  // The request in progress.
  std::string url;
  std::string body;  // received, not yet read: body[body_read..]
  size_t body_read = 0;
  bool paused = false;        // curl holds back data until the body is read
  bool headers_done = false;  // the final response's headers are in
  bool finished = false;
  CURLcode result = CURLE_OK;
  std::string multi_error;
  // The header block being received; a redirect's block is replaced by the next.
  long block_status = 0;
  bool block_location = false;
  std::vector<std::pair<std::string, std::string>> headers;

  ~HttpTransfer() {
    if (attached) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(resolve);
  }

  size_t available() const { return body.size() - body_read; }

  std::string transport_error() const {
    if (!multi_error.empty()) return multi_error;
    if (error[0] != '\0') return error;
    return curl_easy_strerror(result);
  }

  static size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      const size_t space = line.find(' ');
      t->block_status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
      t->block_location = false;
      t->headers.clear();
    } else if (line.empty()) {
      // The end of a block: final unless it is an interim answer or a redirect
      // that curl goes on to follow.
      const bool interim = t->block_status < 200;
      const bool redirect = t->block_status / 100 == 3 && t->block_status != 304 && t->block_location;
      if (!interim && !redirect) t->headers_done = true;
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      std::string name(trim(line.substr(0, colon)));
      if (name.size() == 8 && eq_bytes_ignore_case(name, "location")) t->block_location = true;
      t->headers.emplace_back(std::move(name), std::string(trim(line.substr(colon + 1))));
    }
    return length;
  }

  static size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    t->headers_done = true;
    if (t->available() >= PAUSE_AT) {
      t->paused = true;
      return CURL_WRITEFUNC_PAUSE;  // curl keeps these bytes and offers them again
    }
    if (t->body_read == t->body.size()) {
      t->body.clear();
      t->body_read = 0;
    } else if (t->body_read >= PAUSE_AT) {
      t->body.erase(0, t->body_read);
      t->body_read = 0;
    }
    t->body.append(data, size * count);
    return size * count;
  }

  // ---- Driving the transfer --------------------------------------------------------

  // Lets curl work once and, when that brought nothing new, waits up to a
  // second for the socket or curl's next time-out. Headers that were already
  // in before this step are nothing new: returning for them would spin a core
  // for as long as a body is slow or stalled.
  void step() {
    const size_t before = available();
    const bool had_headers = headers_done;
    int running = 0;
    const CURLMcode code = curl_multi_perform(multi, &running);
    if (code != CURLM_OK) {
      multi_error = curl_multi_strerror(code);
      finished = true;
      return;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
        finished = true;
        result = msg->data.result;
      }
    }
    if (finished || available() != before || headers_done != had_headers) return;
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  void detach() {
    if (attached) curl_multi_remove_handle(multi, easy);
    attached = false;
  }

  // Sends the request and waits for the final headers; a failure, or nothing
  // when a response with a status below 400 is ready to be read.
  std::optional<HttpFailure> start(std::string_view address);
};

std::optional<HttpFailure> HttpTransfer::start(std::string_view address) {
  ++request;
  detach();  // an earlier body that was not read to its end is dropped with its connection
  url = address;
  body.clear();
  body_read = 0;
  paused = headers_done = finished = false;
  result = CURLE_OK;
  multi_error.clear();
  error[0] = '\0';
  block_status = 0;
  block_location = false;
  headers.clear();
  if (!setup_error.empty()) return HttpFailure{setup_error};

  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return HttpFailure{"The HTTPS request could not be started."};
  attached = true;
  while (!headers_done && !finished) step();
  if (finished && (result != CURLE_OK || !multi_error.empty())) {
    detach();
    return HttpFailure{transport_error()};
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    const char* effective = nullptr;
    long redirects = 0;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    std::string text = fmt::format("{}: status code {}", effective ? effective : url, status);
    if (redirects > 0) text += fmt::format(" (redirected from {})", url);
    detach();
    return HttpFailure{std::move(text), static_cast<int>(status)};
  }
  return std::nullopt;
}

// ---- The agent -------------------------------------------------------------------

HttpAgent::HttpAgent(std::shared_ptr<const UpdateConfig> config) : transfer_(std::make_shared<HttpTransfer>()) {
  init_curl_once();
  HttpTransfer& t = *transfer_;
  t.config = std::move(config);
  const UpdateConfig& c = *t.config;
  Result<std::unique_ptr<TlsTrust>> trust = TlsTrust::create(c.constrained_roots);
  t.multi = curl_multi_init();
  t.easy = curl_easy_init();
  if (!trust.ok() || t.multi == nullptr || t.easy == nullptr) {
    t.setup_error = trust.ok() ? "The HTTPS client could not be set up." : trust.error();
    return;
  }
  t.trust = std::move(*trust);
  for (const std::string& pin : c.resolve) t.resolve = curl_slist_append(t.resolve, pin.c_str());

  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Orvessa/" ORV_VERSION);
  // HTTPS only, on the first hop and on every redirect.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(MAX_REDIRECTS));
  // Straight to the host: an empty proxy also keeps the proxy variables out.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  // The built-in roots and nothing else: no system file or folder.
  curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
  curl_blob roots{const_cast<char*>(c.roots_pem.data()), c.roots_pem.size(), CURL_BLOB_COPY};
  curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &roots);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, on_ssl_context);
  curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t.trust.get());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(c.connect_timeout.count()));
  // The read time-out: less than one byte a second for that long ends the transfer.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(c.read_timeout.count()));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, HttpTransfer::on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, HttpTransfer::on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  if (t.resolve) curl_easy_setopt(e, CURLOPT_RESOLVE, t.resolve);
}

HttpAgent::HttpAgent(HttpAgent&&) noexcept = default;
HttpAgent& HttpAgent::operator=(HttpAgent&&) noexcept = default;
HttpAgent::~HttpAgent() = default;

HttpReply HttpAgent::get(std::string_view url) {
  if (std::optional<HttpFailure> failure = transfer_->start(url)) return std::move(*failure);
  long status = 0;
  curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
  return HttpResponse(transfer_, static_cast<int>(status), transfer_->headers);
}

HttpAgent http_agent() { return HttpAgent(update_config()); }

// ---- The response ----------------------------------------------------------------

HttpResponse::HttpResponse(std::shared_ptr<HttpTransfer> transfer, int status, Headers headers)
    : transfer_(std::move(transfer)), request_(transfer_->request), status_(status), headers_(std::move(headers)) {}
HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&&) noexcept = default;
HttpResponse::~HttpResponse() = default;

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers_)
    if (key.size() == name.size() && eq_bytes_ignore_case(key, name)) return value;
  return std::nullopt;
}

Result<size_t> HttpResponse::read(std::span<uint8_t> buffer) {
  HttpTransfer& t = *transfer_;
  ORV_CHECK(t.request == request_, "a response was read after a newer request of its agent");
  for (;;) {
    if (const size_t n = std::min(t.available(), buffer.size()); n > 0) {
      std::memcpy(buffer.data(), t.body.data() + t.body_read, n);
      t.body_read += n;
      return n;
    }
    if (buffer.empty()) return size_t{0};
    if (t.finished) {
      if (t.result != CURLE_OK || !t.multi_error.empty()) return fail(t.transport_error());
      return size_t{0};
    }
    if (t.paused) {
      t.paused = false;
      curl_easy_pause(t.easy, CURLPAUSE_CONT);  // may hand over the held bytes at once
      continue;
    }
    t.step();
  }
}

Result<std::string> HttpResponse::read_text() {
  std::string text;
  std::vector<uint8_t> buffer(65536);
  for (;;) {
    Result<size_t> n = read(buffer);
    if (!n.ok()) return std::move(n).take_error();
    if (*n == 0) break;
    text.append(reinterpret_cast<const char*>(buffer.data()), *n);
    if (text.size() > MAX_TEXT_BYTES)
      return fail(fmt::format("The response from {} is larger than {} bytes.", transfer_->url, MAX_TEXT_BYTES));
  }
  if (!is_valid_utf8(text)) return fail(fmt::format("The response from {} is not UTF-8 text.", transfer_->url));
  return text;
}

}  // namespace orvessa
