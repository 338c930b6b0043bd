#pragma once
// The web root certificates the program trusts, frozen in at build time
// (the source is generated from Debian's ca-certificates package).
#include <span>
#include <string_view>

namespace orvessa {

struct RootCertificate {
  std::string_view name;  // the file name it came from, without ".crt"
  std::string_view pem;
  // Empty, or the only DNS names this root may vouch for: names under this
  // suffix (".tr" for the Turkish government root).
  std::string_view permitted_dns_suffix;
};

std::span<const RootCertificate> builtin_root_certificates();

}  // namespace orvessa
