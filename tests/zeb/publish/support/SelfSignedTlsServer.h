/*
 * Lets a test see whether a client refuses an untrusted certificate. The constructor writes
 * certificate and key, loads them into the server and listens on a thread of its own; the
 * destructor stops and joins it. A client that checks certificates breaks off during the
 * handshake, so answered() stays 0 unless a request got through.
 */
#pragma once
// An HTTPS server on 127.0.0.1 whose certificate nobody trusts: a fresh self-signed one, made
// with OpenSSL when the server starts.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

class SelfSignedTlsServer {
public:
    SelfSignedTlsServer() {
        // mkdtemp() writes the final name into this array, so it cannot be a pointer to a literal.
        char pattern[] = "/tmp/blockgrin-tls-XXXXXX";
        dir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
        writeCertificate(dir_ + "/cert.pem", dir_ + "/key.pem");
        // The server loads both files while it is constructed, so they must be written before.
        server_ = std::make_unique<httplib::SSLServer>((dir_ + "/cert.pem").c_str(), (dir_ + "/key.pem").c_str());
        server_->Post("/heartbeat", [this](const httplib::Request&, httplib::Response& response) {
            ++answered_;
            response.set_content("server_ad=false", "text/plain");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Stopping a server that has not started listening yet would not stop it.
        while (!server_->is_running()) std::this_thread::yield();
    }
    ~SelfSignedTlsServer() {
        // Stopping makes the listening call return; without it the join would wait forever.
        server_->stop();
        thread_.join();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    int answered() const { return answered_; }

private:
    static void writeCertificate(const std::string& certPath, const std::string& keyPath) {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until an hour ahead, and named after the host, so missing trust
        // is what remains to object to.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer equals subject and the key signs its own certificate. Signing comes last because
        // the signature covers the fields set before.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        FILE* certFile = std::fopen(certPath.c_str(), "w");
        PEM_write_X509(certFile, cert);
        std::fclose(certFile);
        FILE* keyFile = std::fopen(keyPath.c_str(), "w");
        // No cipher is given, so the key is stored unencrypted and loads without a passphrase.
        PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(keyFile);
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    std::string dir_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    // Atomic because the server's threads count while the test's thread reads.
    std::atomic<int> answered_{0};
};
