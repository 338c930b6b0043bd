/*
 * Makes throwaway certificates with the openssl tool and runs a Python HTTPS server on them as a
 * child process. An authority writes its key and certificate to a directory and signs leaf
 * certificates with them; the server is started on a leaf's files. The parent learns the server's
 * port through a pipe, and what was requested through a log file whose path both know. The server
 * is killed with its object. A failing tool or a server that does not start is reported as a
 * runtime_error.
 */
#include "support/https_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/test_support.h"

namespace orvessa::test {

namespace {

void run_or_throw(const fs::path& program, const std::vector<std::string>& args) {
  const ProcessResult r = run_process(program, args, {}, {}, 60);
  if (r.exit_code != 0) throw std::runtime_error(program.string() + " failed: " + r.err);
}

fs::path openssl() { return find_program("openssl"); }

}  // namespace

fs::path find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(std::string(name) + " is not installed (scripts/setup.sh installs it)");
}

// The paths read name before it is moved into name_, which holds because the members are declared
// in that order. The key is written unencrypted (-nodes), so signing and serving need no
// passphrase.
TestCa::TestCa(const fs::path& dir, std::string name)
    : dir_(dir), cert_(dir / (name + ".pem")), key_(dir / (name + ".key")), name_(std::move(name)) {
  fs::create_directories(dir);
  run_or_throw(openssl(), {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                           "-keyout", key_.string(), "-out", cert_.string(), "-days", "30", "-subj", "/CN=" + name_,
                           "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                           "keyUsage=critical,keyCertSign,cRLSign"});
}

TestCa::TestCa(const fs::path& dir, std::string name, const TestCa& parent)
    : dir_(dir), cert_(dir / (name + ".pem")), key_(dir / (name + ".key")), name_(std::move(name)),
      intermediate_(true) {
  fs::create_directories(dir);
  const fs::path csr = dir_ / (name_ + ".csr");
  const fs::path ext = dir_ / (name_ + ".ext");
  write_text(ext, "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n");
  run_or_throw(openssl(), {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                           key_.string(), "-out", csr.string(), "-subj", "/CN=" + name_});
  // By default x509 -req takes no extensions from the request, so CA:TRUE has to come from the
  // extension file; without it the certificate could not act as an issuer.
  run_or_throw(openssl(), {"x509", "-req", "-in", csr.string(), "-CA", parent.cert_.string(), "-CAkey",
                           parent.key_.string(), "-set_serial", "77", "-days", "30", "-out", cert_.string(),
                           "-extfile", ext.string()});
}

// The counter is shared by every authority in the process, so two of the same name in one
// directory still get separate leaf files. The first leaf ends in -leaf-0 and has the serial 1001.
// dns_names must not be empty, since its first entry becomes the common name.
TestCa::Leaf TestCa::issue(const std::vector<std::string>& dns_names) const {
  static std::atomic<int> counter{0};
  const std::string stem = name_ + "-leaf-" + std::to_string(counter++);
  Leaf leaf{dir_ / (stem + ".pem"), dir_ / (stem + ".key")};
  const fs::path csr = dir_ / (stem + ".csr");
  const fs::path ext = dir_ / (stem + ".ext");
  std::string san = "subjectAltName=";
  for (size_t i = 0; i < dns_names.size(); ++i) san += (i ? ",DNS:" : "DNS:") + dns_names[i];
  write_text(ext, san + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  run_or_throw(openssl(), {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                           leaf.key.string(), "-out", csr.string(), "-subj", "/CN=" + dns_names.front()});
  run_or_throw(openssl(), {"x509", "-req", "-in", csr.string(), "-CA", cert_.string(), "-CAkey", key_.string(),
                           "-set_serial", std::to_string(1000 + counter.load()), "-days", "30", "-out",
                           leaf.cert.string(), "-extfile", ext.string()});
  // A TLS server sends its own certificate first and then the one that signed it, so the order in
  // the file matters.
  if (intermediate_) write_text(leaf.cert, read_text(leaf.cert) + read_text(cert_));
  return leaf;
}

std::string TestCa::pem() const { return read_text(cert_); }

HttpsServer::HttpsServer(const TestCa::Leaf& leaf, fs::path root, const fs::path& dir, ServerTls tls)
    : log_(dir / "requests.log") {
  fs::create_directories(dir);
  write_text(log_, "");
  const std::string script = std::string(ORV_TEST_SUPPORT_DIR) + "/https_server.py";
  // Debian's interpreter, which set-up installs, starts faster than wrappers found earlier in PATH.
  const fs::path python = ::access("/usr/bin/python3", X_OK) == 0 ? fs::path("/usr/bin/python3") : find_program("python3");
  std::vector<std::string> args = {python.string(), script, "--cert", leaf.cert.string(), "--key",
                                   leaf.key.string(), "--root", root.string(), "--log", log_.string()};
  if (tls == ServerTls::Tls11Hello) args.push_back("--tls11-hello");
  // Points into args, which must stay unchanged until the exec. Everything is built before the
  // fork, so the child only makes system calls.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string errors = (dir / "server-errors.txt").string();

  int out[2];
  // Both ends close on exec; dup2 clears that flag on the copy at descriptor 1, which alone stays
  // open in the server.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's copy still open, read would never report the end of the pipe if the child
  // died before printing a port.
  close(out[1]);
  // The first line is the port, printed once the server listens.
  std::string line;
  pollfd fd{out[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (poll(&fd, 1, 1000) <= 0) continue;
    char buf[64];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  port_ = static_cast<uint16_t>(std::atoi(line.c_str()));
  // A server that exits early leaves an empty line, which atoi turns into 0. The destructor does
  // not run when a constructor throws, so the child is ended and reaped here.
  if (port_ == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the test HTTPS server did not start: " + read_text(errors));
  }
}

HttpsServer::~HttpsServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string HttpsServer::url(std::string_view path, std::string_view host) const {
  return "https://" + std::string(host) + ":" + std::to_string(port_) + std::string(path);
}

std::string HttpsServer::pin(std::string_view host) const {
  return std::string(host) + ":" + std::to_string(port_) + ":127.0.0.1";
}

std::vector<std::string> HttpsServer::requests() const {
  std::vector<std::string> lines;
  std::stringstream in(read_text(log_));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

UpdateConfig test_update_config(const TestCa& ca) {
  UpdateConfig c;
  c.roots_pem = ca.pem();
  c.connect_timeout = std::chrono::seconds(3);
  c.read_timeout = std::chrono::seconds(2);
  return c;
}

ScopedUpdateConfig::ScopedUpdateConfig(UpdateConfig config) { set_update_config_for_tests(std::move(config)); }
// Sets no configuration rather than the previous one, so the end of an inner scope does not bring
// an outer scope's back.
ScopedUpdateConfig::~ScopedUpdateConfig() { set_update_config_for_tests(std::nullopt); }

}  // namespace orvessa::test
