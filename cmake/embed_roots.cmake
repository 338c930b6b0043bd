# Freezes the web root certificates that Debian's ca-certificates package ships
# (Mozilla's roots trusted for TLS servers) into one C++ source: a table of
# (file name, PEM text, permitted DNS suffix). The program trusts exactly
# these; the machine's certificate folders are never read at run time.
file(GLOB files ${ROOTS_DIR}/*.crt)
list(SORT files)
foreach(required DigiCert_TLS_ECC_P384_Root_G5 Certum_Trusted_Root_CA TUBITAK_Kamu_SM_SSL_Kok_Sertifikasi_-_Surum_1)
  if(NOT EXISTS ${ROOTS_DIR}/${required}.crt)
    message(FATAL_ERROR "${ROOTS_DIR}/${required}.crt is missing: install Debian's ca-certificates package")
  endif()
endforeach()
set(body "// Generated from ${ROOTS_DIR}/*.crt at build time; do not edit.\n#include \"update/root_certificates.h\"\n\nnamespace orvessa {\n\nstd::span<const RootCertificate> builtin_root_certificates() {\n  static const RootCertificate roots[] = {\n")
foreach(f ${files})
  get_filename_component(name ${f} NAME_WLE)
  file(READ ${f} text)
  # The Turkish government root may only vouch for names under .tr; Debian's
  # copy of the certificate does not carry that constraint, so it travels here.
  set(suffix "")
  if(name STREQUAL "TUBITAK_Kamu_SM_SSL_Kok_Sertifikasi_-_Surum_1")
    set(suffix ".tr")
  endif()
  string(APPEND body "    {\"${name}\", R\"orv_pem(${text})orv_pem\", \"${suffix}\"},\n")
endforeach()
string(APPEND body "  };\n  return roots;\n}\n\n}  // namespace orvessa\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
