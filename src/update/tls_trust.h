#pragma once
// The part of certificate checking that the TLS library does not do from the
// root store alone: a root that may vouch only for DNS names under a suffix
// (the Turkish government root, ".tr"). Chains that end at such a root are
// refused unless every name of the server's own certificate lies under the
// suffix; the authorities in between carry no host names.
#include <memory>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "update/update_config.h"

namespace orvessa {

class TlsTrust {
 public:
  // Fails when a PEM text holds no certificate.
  static Result<std::unique_ptr<TlsTrust>> create(const std::vector<ConstrainedRoot>& roots);
  ~TlsTrust();
  TlsTrust(const TlsTrust&) = delete;
  TlsTrust& operator=(const TlsTrust&) = delete;

  // For curl's CURLOPT_SSL_CTX_FUNCTION: installs the check on a new TLS
  // context; `trust` is this object, which must outlive the connection.
  static int on_ssl_context(void* curl, void* ssl_ctx, void* trust);

  struct Impl;

 private:
  explicit TlsTrust(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Whether a DNS name (trailing dot allowed, letters without case) lies under
// `suffix`: "orvessa.gov.tr" is under ".tr", "tr" and "example.com" are not.
bool dns_name_under(std::string_view name, std::string_view suffix);

}  // namespace orvessa
