/*
 * Builds, with OpenSSL, a self-signed RSA certificate authority and a server certificate it signs,
 * then writes both certificates and the server's private key as PEM files. newCert makes either
 * kind depending on whether an issuer is given, and addExtension attaches each extension with the
 * issuer and subject set in its context. The authority must be made first because its certificate
 * and key sign the server's.
 */
#include "tests/platform/net/zztestcert.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace {

EVP_PKEY* newKey() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        throw std::runtime_error("RSA key");
    return key;
}

// The context carries issuer and subject so extensions are built against both; X509_add_ext keeps
// its own copy, so the extension is freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* newCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, long serial) {
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, needed for the extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from one day (86400 s) before creation to 365 days after.
    X509_gmtime_adj(X509_getm_notBefore(cert), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400L * 365);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                               -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (issuer) {
        addExtension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        addExtension(cert, signer, NID_basic_constraints, "CA:FALSE");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

void writeCert(const QString& file, X509* cert) {
    FILE* f = std::fopen(file.toLocal8Bit().constData(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
}

} // namespace

// Serials 1 and 2 keep the two certificates apart; every OpenSSL object is freed once its file is
// written.
TestCertificates MakeTestCertificates(const QString& folder) {
    TestCertificates out{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    EVP_PKEY* caKey = newKey();
    X509* ca = newCert(caKey, "Zarazorede Test CA", nullptr, nullptr, 1);
    EVP_PKEY* key = newKey();
    X509* cert = newCert(key, "localhost", ca, caKey, 2);
    writeCert(out.caFile, ca);
    writeCert(out.certFile, cert);
    FILE* f = std::fopen(out.keyFile.toLocal8Bit().constData(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
    return out;
}
