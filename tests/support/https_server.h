#pragma once
// A local HTTPS server for the network tests and benchmarks: Python's
// http.server wrapped in TLS (support/https_server.py), on a free port of
// 127.0.0.1, with certificates from a test authority made by the openssl tool.
// Nothing leaves the machine.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "update/update_config.h"

namespace orvessa::test {

namespace fs = std::filesystem;

// A certificate authority of the test's own, made in `dir`.
class TestCa {
 public:
  TestCa(const fs::path& dir, std::string name);
  // An intermediate authority signed by `parent`: the certificates it issues
  // come with it, as a server sends its chain.
  TestCa(const fs::path& dir, std::string name, const TestCa& parent);

  struct Leaf {
    fs::path cert, key;
  };
  // A server certificate for DNS names (the first is also the common name),
  // signed by this authority.
  Leaf issue(const std::vector<std::string>& dns_names) const;

  const fs::path& cert() const { return cert_; }
  std::string pem() const;

 private:
  fs::path dir_, cert_, key_;
  std::string name_;
  bool intermediate_ = false;
};

// A real HTTPS server, or one that answers every client's greeting with a
// TLS 1.1 greeting whatever the client offered, and does nothing else: what
// the client makes of an outdated host is then its own decision.
enum class ServerTls { Default, Tls11Hello };

class HttpsServer {
 public:
  // Serves the files below `root`; its log and certificates stay in `dir`.
  HttpsServer(const TestCa::Leaf& leaf, fs::path root, const fs::path& dir, ServerTls tls = ServerTls::Default);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  uint16_t port() const { return port_; }
  std::string url(std::string_view path, std::string_view host = "localhost") const;
  // "host:port:127.0.0.1", so that the name reaches this server.
  std::string pin(std::string_view host = "localhost") const;
  // One "path user-agent" line per request so far.
  std::vector<std::string> requests() const;

 private:
  int pid_ = -1;
  uint16_t port_ = 0;
  fs::path log_;
};

// A configuration that trusts only `ca`, with short time-outs (3 s to
// connect, 2 s without a byte) and no feed.
UpdateConfig test_update_config(const TestCa& ca);

// Puts a configuration in for one scope; the built-in one comes back after.
class ScopedUpdateConfig {
 public:
  explicit ScopedUpdateConfig(UpdateConfig config);
  ~ScopedUpdateConfig();
  ScopedUpdateConfig(const ScopedUpdateConfig&) = delete;
  ScopedUpdateConfig& operator=(const ScopedUpdateConfig&) = delete;
};

// The program's full path, looked up in PATH.
fs::path find_program(std::string_view name);

}  // namespace orvessa::test
