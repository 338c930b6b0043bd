#include "update/update_config.h"

#include "base/slot.h"
#include "update/root_certificates.h"

#ifndef ORV_UPDATE_HOST
#define ORV_UPDATE_HOST ""
#endif

namespace orvessa {

namespace {

// The configuration a test put in; empty: the built-in one. Any thread reads
// it when a network task starts; tests write it from the main thread.
ORV_SLOT(UpdateConfig, TEST_CONFIG);

std::string feed_url_for(std::string_view host) {
  if (host.empty()) return {};
  return "https://" + std::string(host) + "/orvessa/latest.json";
}

}  // namespace

UpdateConfig builtin_update_config() {
  UpdateConfig c;
  for (const RootCertificate& root : builtin_root_certificates()) {
    c.roots_pem += root.pem;
    if (!c.roots_pem.empty() && c.roots_pem.back() != '\n') c.roots_pem += '\n';
    if (!root.permitted_dns_suffix.empty())
      c.constrained_roots.push_back({std::string(root.pem), std::string(root.permitted_dns_suffix)});
  }
  c.feed_url = feed_url_for(ORV_UPDATE_HOST);
  return c;
}

std::shared_ptr<const UpdateConfig> update_config() {
  if (std::shared_ptr<const UpdateConfig> test = TEST_CONFIG.get()) return test;
  // Built once and never destroyed: detached workers may ask while the process ends.
  static const std::shared_ptr<const UpdateConfig>& builtin =
      *new std::shared_ptr<const UpdateConfig>(std::make_shared<const UpdateConfig>(builtin_update_config()));
  return builtin;
}

void set_update_config_for_tests(std::optional<UpdateConfig> config) {
  TEST_CONFIG.store(config ? std::make_shared<const UpdateConfig>(std::move(*config)) : nullptr);
}

}  // namespace orvessa
