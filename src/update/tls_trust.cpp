#include "update/tls_trust.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <curl/curl.h>

#include "base/text.h"

namespace orvessa {

namespace {

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct NamesFree {
  void operator()(GENERAL_NAMES* n) const { GENERAL_NAMES_free(n); }
};

// Where a TLS context keeps its TlsTrust; one index for the process.
int trust_index() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

std::optional<std::string_view> asn1_text(const ASN1_STRING* s) {
  const auto* data = reinterpret_cast<const char*>(ASN1_STRING_get0_data(s));
  std::string_view text(data, static_cast<size_t>(ASN1_STRING_length(s)));
  if (text.find('\0') != std::string_view::npos) return std::nullopt;  // a name with a hidden end
  return text;
}

// Every name the certificate could be taken for lies under the suffix. Names
// that are not DNS names (addresses, mail, URIs) are refused outright under a
// root limited to DNS names. The subject's common name counts where there is
// no DNS name, as host-name checks fall back to it.
bool names_within(X509* cert, std::string_view suffix) {
  std::unique_ptr<GENERAL_NAMES, NamesFree> names(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
  bool any_dns = false;
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
    if (name->type != GEN_DNS) return false;
    const std::optional<std::string_view> dns = asn1_text(name->d.dNSName);
    if (!dns || !dns_name_under(*dns, suffix)) return false;
    any_dns = true;
  }
  if (any_dns) return true;
  X509_NAME* subject = X509_get_subject_name(cert);
  for (int i = -1; (i = X509_NAME_get_index_by_NID(subject, NID_commonName, i)) >= 0;) {
    const std::optional<std::string_view> cn = asn1_text(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, i)));
    if (!cn || !dns_name_under(*cn, suffix)) return false;
  }
  return true;
}

}  // namespace

struct TlsTrust::Impl {
  struct Root {
    std::unique_ptr<X509, X509Free> cert;
    std::string suffix;
  };
  std::vector<Root> roots;

  // The suffix a chain's anchor is limited to; nullptr when it is not limited.
  // An anchor is its subject and its key, as in the root store.
  const std::string* suffix_for(X509* anchor) const {
    const EVP_PKEY* key = X509_get0_pubkey(anchor);
    for (const Root& r : roots) {
      const EVP_PKEY* root_key = X509_get0_pubkey(r.cert.get());
      if (key != nullptr && root_key != nullptr &&
          X509_NAME_cmp(X509_get_subject_name(anchor), X509_get_subject_name(r.cert.get())) == 0 &&
          EVP_PKEY_eq(key, root_key) == 1)
        return &r.suffix;
    }
    return nullptr;
  }

  // OpenSSL's verify callback: after the library has accepted the whole chain
  // (the last call, for the server's own certificate), apply the limits.
  static int verify(int preverify_ok, X509_STORE_CTX* store) {
    if (preverify_ok != 1 || X509_STORE_CTX_get_error_depth(store) != 0) return preverify_ok;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const auto* self = ssl ? static_cast<const Impl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), trust_index()))
                           : nullptr;
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(store);
    const int n = chain ? sk_X509_num(chain) : 0;
    if (self == nullptr || n < 2) return 1;
    const std::string* suffix = self->suffix_for(sk_X509_value(chain, n - 1));
    if (suffix == nullptr) return 1;
    // The names the connection is made for are the server's own; the
    // authorities between it and the root name no host (as with X.509 name
    // constraints, which bind the leaf's DNS names only).
    if (!names_within(sk_X509_value(chain, 0), *suffix)) {
      X509_STORE_CTX_set_error(store, X509_V_ERR_PERMITTED_VIOLATION);
      return 0;
    }
    return 1;
  }
};

TlsTrust::TlsTrust(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TlsTrust::~TlsTrust() = default;

Result<std::unique_ptr<TlsTrust>> TlsTrust::create(const std::vector<ConstrainedRoot>& roots) {
  auto impl = std::make_unique<Impl>();
  for (const ConstrainedRoot& root : roots) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(root.pem.data(), static_cast<int>(root.pem.size())),
                                                  BIO_free);
    std::unique_ptr<X509, X509Free> cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!cert) return fail("A name-constrained root certificate could not be read.");
    impl->roots.push_back({std::move(cert), root.permitted_dns_suffix});
  }
  return std::unique_ptr<TlsTrust>(new TlsTrust(std::move(impl)));
}

int TlsTrust::on_ssl_context(void* /*curl*/, void* ssl_ctx, void* trust) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  const auto* self = static_cast<const TlsTrust*>(trust);
  if (SSL_CTX_set_ex_data(ctx, trust_index(), self->impl_.get()) != 1) return CURLE_OUT_OF_MEMORY;
  // curl has set the mode (peer verification on); only the callback is added.
  SSL_CTX_set_verify(ctx, SSL_CTX_get_verify_mode(ctx), Impl::verify);
  return CURLE_OK;
}

bool dns_name_under(std::string_view name, std::string_view suffix) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (suffix.empty()) return false;
  std::string dotted = suffix.front() == '.' ? std::string(suffix) : "." + std::string(suffix);
  if (name.size() <= dotted.size()) return false;
  return eq_bytes_ignore_case(name.substr(name.size() - dotted.size()), dotted);
}

}  // namespace orvessa
