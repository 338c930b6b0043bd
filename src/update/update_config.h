#pragma once
// What the network tasks (the update check, the installer download and the
// data-pack download) are built from: the trusted roots, the time-outs, the
// release feed's address and the executable that an update replaces. All of it
// is fixed when the program is built; tests put their own in through the hook
// below (never through the environment), and certificate checks stay on.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace orvessa {

// A trusted root that may vouch only for DNS names under a suffix.
struct ConstrainedRoot {
  std::string pem;
  std::string permitted_dns_suffix;  // ".tr": names that end in ".tr"
};

// Steps of the executable swap at which a test can make the system call fail,
// and a write of the download that stores other bytes than it was given.
enum class SwapFault { None, KeepOld, Install, CorruptWrite };

struct UpdateConfig {
  std::string roots_pem;  // every trusted root, PEM, concatenated
  std::vector<ConstrainedRoot> constrained_roots;
  std::chrono::milliseconds connect_timeout{10'000};  // to establish the connection
  std::chrono::seconds read_timeout{60};              // with no byte received
  // "https://{host}/orvessa/latest.json"; empty when the build names no host.
  std::string feed_url;

  // Tests only.
  std::vector<std::string> resolve;       // "host:port:address" pins for the resolver
  std::optional<platform::Path> executable;  // the program an update replaces, instead of our own
  SwapFault swap_fault = SwapFault::None;
};

// The configuration as built, or the one a test has put in.
std::shared_ptr<const UpdateConfig> update_config();

// The built-in configuration: the frozen roots, 10 s and 60 s, the build's host.
UpdateConfig builtin_update_config();

// Test hook: every network task started afterwards uses `config`; nullopt
// goes back to the built-in one.
void set_update_config_for_tests(std::optional<UpdateConfig> config);

// The text for a network task when the build names no update host.
inline constexpr const char* NO_UPDATE_HOST = "no update host is configured";

}  // namespace orvessa
