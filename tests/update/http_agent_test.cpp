// The HTTPS agent against a local server: which roots it trusts (and that the
// environment cannot add any), the name-limited root, no proxy, the user
// agent, redirects, status errors, the limits of whole-text reads, streaming,
// and both time-outs.
#include "update/http_agent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <set>

#include "support/https_server.h"
#include "support/test_support.h"
#include "update/root_certificates.h"
#include "update/tls_trust.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::HttpsServer;
using test::TestCa;

// A test authority, a server for "localhost" under it, and an agent that trusts it.
struct Served {
  // The order of these members matters. Each one uses those above it when it is built, and
  // destruction runs backwards, so the server is gone before the directory with its files and
  // certificates is removed.
  test::TempDir dir;
  fs::path root = dir / "www";
  TestCa ca{dir / "ca", "Orvessa Test Root"};
  // The comma expression creates the www directory before the server is given its path.
  HttpsServer server{ca.issue({"localhost"}), (fs::create_directories(root), root), dir / "server"};

  // The pin makes the agent connect to the local server for its host name without asking DNS. The
  // name itself is still checked against the certificate.
  UpdateConfig config() const {
    UpdateConfig c = test::test_update_config(ca);
    c.resolve = {server.pin()};
    return c;
  }
  // Every call builds a separate agent with its own configuration, so tests that need one agent
  // for several requests keep the result in a variable.
  HttpAgent agent() const { return HttpAgent(std::make_shared<const UpdateConfig>(config())); }
};

// Turns both kinds of failure into marked text, so that one comparison with the expected body also
// prints the reason when it does not match. It takes the reply by value because reading uses up
// the body.
std::string text_of(HttpReply reply) {
  if (auto* f = std::get_if<HttpFailure>(&reply)) return "failure: " + f->text;
  Result<std::string> text = std::get<HttpResponse>(reply).read_text();
  return text.ok() ? text.value() : "read failure: " + text.error();
}

// The result refers into the reply, so the reply has to be a named variable that lives as long as
// the result is used. For a reply that is a response, a static placeholder is returned instead,
// and its text shows up in the failure message.
const HttpFailure& failure_of(const HttpReply& reply) {
  static const HttpFailure none{"(a response came back)"};
  const auto* f = std::get_if<HttpFailure>(&reply);
  return f ? *f : none;
}

TEST(HttpAgent, ATrustedServerAnswersAndSeesOurUserAgent) {
  Served s;
  HttpAgent agent = s.agent();
  HttpReply reply = agent.get(s.server.url("/ua"));
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(reply)) << failure_of(reply).text;
  HttpResponse& response = std::get<HttpResponse>(reply);
  EXPECT_EQ(response.status(), 200);
  // Header names are matched without regard to case. The length 13 is that of the body
  // "Orvessa/0.8.0": 7 + 1 + 5.
  EXPECT_EQ(response.header("CONTENT-length"), "13");
  EXPECT_EQ(response.header("X-Missing"), std::nullopt);
  EXPECT_EQ(response.read_text().value(), "Orvessa/0.8.0");
  // The same agent goes on with a second request.
  EXPECT_EQ(text_of(agent.get(s.server.url("/redirect/0"))), "arrived");
  EXPECT_EQ(s.server.requests(), (std::vector<std::string>{"/ua Orvessa/0.8.0", "/redirect/0 Orvessa/0.8.0"}));
}

TEST(HttpAgent, OnlyTheConfiguredRootsAreTrustedWhateverTheEnvironmentNames) {
  Served s;
  // The variables that OpenSSL and curl's tool read name the server's own authority.
  test::ScopedEnv file("SSL_CERT_FILE", s.ca.cert().string());
  test::ScopedEnv dir("SSL_CERT_DIR", s.ca.cert().parent_path().string());
  test::ScopedEnv bundle("CURL_CA_BUNDLE", s.ca.cert().string());

  TestCa other(s.dir / "other", "Another Root");
  UpdateConfig trusts_other = test::test_update_config(other);
  trusts_other.resolve = {s.server.pin()};
  UpdateConfig builtin = builtin_update_config();
  builtin.resolve = {s.server.pin()};
  // Neither configuration contains the server's authority: one trusts an unrelated test root and
  // the other the built-in roots. If one of the variables were obeyed, the request would succeed.
  for (const UpdateConfig& config : {trusts_other, builtin}) {
    HttpAgent agent(std::make_shared<const UpdateConfig>(config));
    const HttpReply reply = agent.get(s.server.url("/ua"));
    // Status 0 marks a failure without an HTTP error status, here one from the handshake.
    EXPECT_EQ(failure_of(reply).status, 0);
    EXPECT_NE(failure_of(reply).text.find("certificate"), std::string::npos) << failure_of(reply).text;
  }
  // The certificate is refused before any request is sent, so the server has nothing to record.
  EXPECT_TRUE(s.server.requests().empty());
}

TEST(HttpAgent, ProxyVariablesAreIgnored) {
  Served s;
  const std::string nowhere = "http://127.0.0.1:9";  // the discard port: nothing listens
  std::vector<std::unique_ptr<test::ScopedEnv>> env;
  // Both spellings are set, since curl reads most of these in either case. An agent that obeyed
  // one of them would try to connect to a port where nobody answers, and the request would fail.
  for (const char* name : {"ALL_PROXY", "HTTPS_PROXY", "HTTP_PROXY", "all_proxy", "https_proxy", "http_proxy"})
    env.push_back(std::make_unique<test::ScopedEnv>(name, nowhere));
  EXPECT_EQ(text_of(s.agent().get(s.server.url("/ua"))), "Orvessa/0.8.0");
}

TEST(HttpAgent, FiveRedirectsAreFollowedButNotASixthNorAnyToHttp) {
  Served s;
  HttpAgent agent = s.agent();
  EXPECT_EQ(text_of(agent.get(s.server.url("/redirect/5"))), "arrived");

  // The limit counts hops and not requests: five redirects and the final page are fine, while the
  // sixth redirect ends the request with a failure instead of returning the redirect page.
  const HttpReply six = agent.get(s.server.url("/redirect/6"));
  EXPECT_EQ(failure_of(six).status, 0);
  EXPECT_NE(failure_of(six).text.find("redirect"), std::string::npos) << failure_of(six).text;

  const HttpReply plain = agent.get(s.server.url("/redirect-http"));
  EXPECT_EQ(failure_of(plain).status, 0);
  EXPECT_NE(failure_of(plain).text.find("http"), std::string::npos) << failure_of(plain).text;

  const std::vector<std::string> seen = s.server.requests();
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& l) { return l.starts_with("/ua"); }), 0)
      << "the plain-http hop was never made";
}

TEST(HttpAgent, AStatusOf400OrMoreIsAnErrorNamingTheAddresses) {
  Served s;
  HttpAgent agent = s.agent();
  const std::string missing = s.server.url("/status/404");
  const HttpReply direct = agent.get(missing);
  EXPECT_EQ(failure_of(direct).status, 404);
  EXPECT_EQ(failure_of(direct).text, missing + ": status code 404");

  const std::string moved = s.server.url("/moved/status/500");
  const HttpReply redirected = agent.get(moved);
  EXPECT_EQ(failure_of(redirected).status, 500);
  // The address that gave the status comes first and the one that was asked for follows in
  // brackets, so a message about a moved file names both.
  EXPECT_EQ(failure_of(redirected).text,
            s.server.url("/status/500") + ": status code 500 (redirected from " + moved + ")");

  // 399 is still a response.
  EXPECT_EQ(text_of(agent.get(s.server.url("/status/399"))), "status page\n");
}

TEST(HttpAgent, WholeTextIsAtMostTenMebibytesOfUtf8) {
  Served s;
  struct Case {
    std::string name, body;
    bool ok;
  };
  // The limit itself is still allowed and one byte more is not. The last two cases hold the same
  // word: C3 A9 is é in UTF-8, while a lone E9 opens a three-byte sequence that never continues,
  // so the text is refused.
  const Case cases[] = {
      {"exact.txt", std::string(MAX_TEXT_BYTES, 'a'), true},
      {"over.txt", std::string(MAX_TEXT_BYTES + 1, 'a'), false},
      {"accents.txt", "Caf\xc3\xa9", true},
      {"latin1.txt", "Caf\xe9", false},
  };
  HttpAgent agent = s.agent();
  for (const Case& c : cases) {
    test::write_text(s.root / c.name, c.body);
    HttpReply reply = agent.get(s.server.url("/" + c.name));
    // Even the refused bodies arrive as a response, because size and encoding are judged by
    // read_text() and not by get().
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(reply)) << c.name;
    Result<std::string> text = std::get<HttpResponse>(reply).read_text();
    EXPECT_EQ(text.ok(), c.ok) << c.name;
    if (text.ok()) {
      EXPECT_EQ(text.value(), c.body) << c.name;
    }
  }
}

// The body in pieces of an odd size, read slower than it arrives.
Result<std::string> read_in_pieces(HttpResponse& response) {
  std::string all;
  std::vector<uint8_t> piece(7001);
  for (;;) {
    Result<size_t> n = response.read(piece);
    if (!n.ok()) return std::move(n).take_error();
    // A read of zero bytes means the regular end of the body. A broken transfer comes as an error
    // above, so a shortened body is not taken for a complete one.
    if (*n == 0) return all;
    all.append(reinterpret_cast<const char*>(piece.data()), *n);
  }
}

TEST(HttpAgent, TheBodyStreamsInPiecesAndABrokenOneIsAnError) {
  Served s;
  std::string big(3 * 1024 * 1024 + 5, '\0');
  // The value depends on the position, for example 0 at i = 0 and 131 at i = 128, and the pattern
  // repeats only after 32768 bytes. A piece of 7001 bytes that was lost, doubled or swapped would
  // therefore change the content.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 7);
  test::write_text(s.root / "big.bin", big);
  HttpAgent agent = s.agent();
  for (const char* path : {"/big.bin", "/nolength/big.bin"}) {
    HttpReply reply = agent.get(s.server.url(path));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(reply)) << path;
    Result<std::string> body = read_in_pieces(std::get<HttpResponse>(reply));
    ASSERT_TRUE(body.ok()) << path << ": " << body.error();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 3 MiB.
    EXPECT_TRUE(body.value() == big) << path;
  }
  // A body left unread (curl is holding back the rest) does not disturb the next request.
  HttpReply unread = agent.get(s.server.url("/big.bin"));
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(unread));
  std::vector<uint8_t> first(10);
  ASSERT_TRUE(std::get<HttpResponse>(unread).read(first).ok());
  // The unread response is still in scope here, so its transfer is unfinished while the same agent
  // makes the next request.
  EXPECT_EQ(text_of(agent.get(s.server.url("/ua"))), "Orvessa/0.8.0");

  HttpReply cut = agent.get(s.server.url("/truncate/big.bin"));
  // The headers arrive intact, so get() succeeds and the missing end can only show up while
  // reading.
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(cut));
  EXPECT_FALSE(read_in_pieces(std::get<HttpResponse>(cut)).ok());
}

TEST(HttpAgent, ASilentServerRunsIntoTheReadTimeOut) {
  Served s;
  test::write_text(s.root / "half.bin", std::string(200000, 'x'));
  HttpAgent agent = s.agent();
  const auto start = std::chrono::steady_clock::now();
  const HttpReply headers = agent.get(s.server.url("/stall"));
  EXPECT_EQ(failure_of(headers).status, 0);
  EXPECT_FALSE(failure_of(headers).text.empty());
  // The lower bound shows that the agent did wait for the server and did not fail early for some
  // other reason.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);

  // Here the silence begins after the headers, so the time-out is reported by the read and not by
  // get().
  HttpReply body = agent.get(s.server.url("/stall-body/half.bin"));
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(body));
  EXPECT_FALSE(read_in_pieces(std::get<HttpResponse>(body)).ok());
  // The clock has run since before the first request, so both waits together must stay below the
  // built-in read time-out of 60 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "the configured time-out, not the built-in one";
}

// CPU time this thread has used so far.
std::chrono::microseconds thread_cpu_time() {
  // Counts only the calling thread, in user and system time together, so the work of other threads
  // does not blur the result.
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto since = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
  return since(usage.ru_utime) + since(usage.ru_stime);
}

TEST(HttpAgent, WaitingForASlowOrStalledBodyCostsAlmostNoCpu) {
  Served s;
  test::write_text(s.root / "body.bin", std::string(200000, 'b'));
  HttpAgent agent = s.agent();
  struct Case {
    const char* path;
    bool ok;
  };
  // A body in ten pieces a tenth of a second apart, and one that stops half-way
  // until the read time-out.
  for (const Case& c : {Case{"/slow/body.bin", true}, Case{"/stall-body/body.bin", false}}) {
    HttpReply reply = agent.get(s.server.url(c.path));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(reply)) << c.path;
    // Both clocks start after get() has returned, which keeps the cost of the TLS handshake out of
    // the measurement.
    const auto wall_start = std::chrono::steady_clock::now();
    const auto cpu_start = thread_cpu_time();
    EXPECT_EQ(read_in_pieces(std::get<HttpResponse>(reply)).ok(), c.ok) << c.path;
    const auto cpu = thread_cpu_time() - cpu_start;
    const auto wall = std::chrono::steady_clock::now() - wall_start;
    EXPECT_GE(wall, 500ms) << c.path;
    // Less than a fifth of the elapsed time may be CPU time, so a wait of 1 s allows under 200 ms.
    // A loop that polled without sleeping would come close to the full second. The wall time check
    // before it makes sure that there was a wait to measure.
    EXPECT_LT(cpu * 5, wall) << c.path << ": " << cpu.count() << " us of CPU in "
                             << std::chrono::duration_cast<std::chrono::microseconds>(wall).count() << " us";
  }
}

TEST(HttpAgent, AHostThatNeverTakesTheConnectionRunsIntoTheConnectTimeOut) {
  // A listener whose queue is full and stays full: further connection
  // requests are dropped, as by a host that does not answer.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is left at zero, so the system picks a free one, and getsockname() reads it back
  // afterwards.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t length = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
  std::vector<int> fillers;
  // The sockets are non-blocking because most of these connections never complete and a blocking
  // connect would hang the test. Their results do not matter, only that they occupy the queue.
  for (int i = 0; i < 8; ++i) {
    const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    (void)connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(c);
  }
  // Gives the kernel time to settle the pending connections, so that the queue is full before the
  // agent tries.
  usleep(200000);

  test::TempDir dir;
  TestCa ca(dir / "ca", "Orvessa Test Root");
  UpdateConfig config = test::test_update_config(ca);
  const std::string port = std::to_string(ntohs(addr.sin_port));
  config.resolve = {"localhost:" + port + ":127.0.0.1"};
  HttpAgent agent(std::make_shared<const UpdateConfig>(config));
  const auto start = std::chrono::steady_clock::now();
  const HttpReply reply = agent.get("https://localhost:" + port + "/");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(failure_of(reply).status, 0);
  EXPECT_FALSE(failure_of(reply).text.empty());
  EXPECT_GE(took, 2900ms);  // curl's timers have a grain of a millisecond
  EXPECT_LT(took, 30s);
  // The fillers stay open until the measurement is over, as they are what keeps the queue
  // occupied.
  for (int c : fillers) close(c);
  close(listener);
}

TEST(HttpAgent, ANameLimitedRootVouchesOnlyForNamesUnderItsSuffix) {
  test::TempDir dir;
  // The authority itself carries no constraint, like Debian's copy of the
  // Turkish root: the limit comes from the agent's configuration.
  TestCa ca(dir / "ca", "Limited Root");
  // Real hosts are served through an intermediate authority, which names no host.
  TestCa intermediate(dir / "intermediate", "Limited Intermediate", ca);
  fs::create_directories(dir / "www");
  struct Host {
    const TestCa& issuer;
    const char* name;
    bool accepted;
  };
  const Host hosts[] = {
      {ca, "orvessa.gov.tr", true},
      {ca, "localhost", false},
      {intermediate, "www.orvessa.gov.tr", true},
      {intermediate, "localhost", false},
  };
  std::vector<std::unique_ptr<HttpsServer>> servers;
  UpdateConfig config = test::test_update_config(ca);
  // The authority is entered here together with its suffix, so the limit covers every chain that
  // ends in it, including those through the intermediate.
  config.constrained_roots = {{ca.pem(), ".tr"}};
  for (const Host& h : hosts) {
    servers.push_back(std::make_unique<HttpsServer>(h.issuer.issue({h.name}), dir / "www",
                                                    dir / ("server-" + std::to_string(servers.size()))));
    // The .tr names are pinned to local servers as well, so no public DNS lookup takes place.
    // Servers are added in the order of hosts, which lets one index serve both lists below.
    config.resolve.push_back(servers.back()->pin(h.name));
  }
  HttpAgent agent(std::make_shared<const UpdateConfig>(config));
  for (size_t i = 0; i < servers.size(); ++i) {
    const Host& h = hosts[i];
    const std::string label = std::string(h.name) + (&h.issuer == &ca ? " from the root" : " through the intermediate");
    HttpReply reply = agent.get(servers[i]->url("/ua", h.name));
    if (h.accepted) {
      EXPECT_EQ(text_of(std::move(reply)), "Orvessa/0.8.0") << label;
    } else {
      // This is OpenSSL's wording for a name outside a permitted range. Checking for it shows that
      // the limit caused the refusal and not some other certificate error.
      EXPECT_NE(failure_of(reply).text.find("permitted subtree violation"), std::string::npos)
          << label << ": " << failure_of(reply).text;
      EXPECT_TRUE(servers[i]->requests().empty()) << label;
    }
  }

  struct Name {
    const char* name;
    bool under;
  };
  // Case, a closing dot and a wildcard label make no difference. At least one label must stand
  // before the suffix, which rules out "tr" and ".tr". The dot belongs to the suffix, so "str"
  // fails, and it must be at the end, so "a.tr.com" fails too.
  for (const Name& n : {Name{"a.tr", true}, {"WWW.GOV.TR", true}, {"x.tr.", true}, {"*.gov.tr", true}, {"tr", false},
                        {".tr", false}, {"example.com", false}, {"str", false}, {"a.tr.com", false}})
    EXPECT_EQ(dns_name_under(n.name, ".tr"), n.under) << n.name;
}

TEST(HttpAgent, TheServerMustBeTheNamedHostAndSpeakTls12OrLater) {
  test::TempDir dir;
  TestCa ca(dir / "ca", "Orvessa Test Root");
  fs::create_directories(dir / "www");
  HttpsServer other_name(ca.issue({"elsewhere.example"}), dir / "www", dir / "name");
  HttpsServer outdated(ca.issue({"localhost"}), dir / "www", dir / "old", test::ServerTls::Tls11Hello);
  UpdateConfig config = test::test_update_config(ca);
  // Both servers answer for localhost and differ only in their port, so each needs its own pin.
  config.resolve = {other_name.pin(), outdated.pin()};
  HttpAgent agent(std::make_shared<const UpdateConfig>(config));

  // A certificate that the trusted root signed, but for another name.
  const HttpReply wrong_name = agent.get(other_name.url("/ua"));
  EXPECT_EQ(failure_of(wrong_name).status, 0);
  // The message quotes the host that was asked for, which sets this refusal apart from one about
  // an unknown authority.
  EXPECT_NE(failure_of(wrong_name).text.find("'localhost'"), std::string::npos) << failure_of(wrong_name).text;
  EXPECT_TRUE(other_name.requests().empty());

  // A host that answers in TLS 1.1: the agent itself refuses to go on.
  const HttpReply old = agent.get(outdated.url("/ua"));
  EXPECT_EQ(failure_of(old).status, 0);
  EXPECT_NE(failure_of(old).text.find("unsupported protocol"), std::string::npos) << failure_of(old).text;
}

std::string common_name(std::string_view pem) {
  // The BIO reads straight from the caller's text without copying it, so the text has to outlive
  // this call. The smart pointers free both OpenSSL objects on each way out.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), X509_free);
  if (!cert) return "(unreadable)";
  // Filled with zeros, so a certificate without a common name gives an empty string rather than
  // leftover memory.
  char cn[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert.get()), NID_commonName, cn, sizeof cn);
  return cn;
}

TEST(HttpAgent, TheBuiltInRootsAreTheWebRootsWithTheTurkishOneLimitedToTr) {
  std::set<std::string> names;
  std::vector<std::string> limited;
  // The set counts equal names once, so the total below is of distinct names. An unreadable
  // certificate leaves its marker in the set, where a later check looks for it.
  for (const RootCertificate& root : builtin_root_certificates()) {
    names.insert(common_name(root.pem));
    if (!root.permitted_dns_suffix.empty()) limited.push_back(common_name(root.pem) + " " + std::string(root.permitted_dns_suffix));
  }
  EXPECT_GT(names.size(), 100u);
  EXPECT_FALSE(names.count("(unreadable)"));
  EXPECT_TRUE(names.count("DigiCert TLS ECC P384 Root G5"));
  EXPECT_TRUE(names.count("Certum Trusted Root CA"));
  // Comparing the whole list shows two things at once: this root is limited to .tr, and no other
  // root carries a limit.
  EXPECT_EQ(limited, (std::vector<std::string>{"TUBITAK Kamu SM SSL Kok Sertifikasi - Surum 1 .tr"}));
  // The configuration used outside the tests has to agree with the list above, with its one
  // limited root entered as constrained.
  const std::shared_ptr<const UpdateConfig> config = update_config();
  EXPECT_EQ(config->constrained_roots.size(), 1u);
  EXPECT_EQ(config->connect_timeout, 10s);
  EXPECT_EQ(config->read_timeout, 60s);
}

}  // namespace
}  // namespace orvessa
