#include "tls_peers.hpp"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace zephrin::test {

TestCertificate::TestCertificate() : directory_(makeTempDirectory()) {
    const int status = runCommand(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", keyPath(), "-out", certificatePath(), "-days", "2", "-subj",
         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    if (status != 0) {
        removeDirectory(directory_);
        throw std::runtime_error("openssl could not make a test certificate");
    }
}

TestCertificate::~TestCertificate() {
    removeDirectory(directory_);
}

std::string findNginx() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"}) {
        if (::access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

TlsNginx::TlsNginx(const TestCertificate& certificate, int keepaliveSeconds) {
    const auto nginx = findNginx();
    if (nginx.empty()) {
        return;
    }
    port_ = freeLoopbackPort();
    const auto& dir = certificate.directory();
    std::ofstream config(dir + "/nginx.conf");
    config << "worker_processes 1;\n"
           << "daemon off;\n"
           << "pid " << dir << "/nginx.pid;\n"
           << "error_log " << dir << "/error.log;\n"
           << "events { worker_connections 256; }\n"
           << "http {\n"
           << "  access_log off;\n"
           << "  client_body_temp_path " << dir << "/body;\n"
           << "  proxy_temp_path " << dir << "/proxy;\n"
           << "  fastcgi_temp_path " << dir << "/fastcgi;\n"
           << "  uwsgi_temp_path " << dir << "/uwsgi;\n"
           << "  scgi_temp_path " << dir << "/scgi;\n"
           << "  keepalive_requests 100000;\n"
           << "  keepalive_timeout " << keepaliveSeconds << "s;\n"
           << "  server {\n"
           << "    listen 127.0.0.1:" << port_ << " ssl;\n"
           << "    ssl_certificate " << certificate.certificatePath() << ";\n"
           << "    ssl_certificate_key " << certificate.keyPath() << ";\n"
           << "    location / {\n"
           << "      default_type application/json;\n"
           << "      add_header X-Connection $connection;\n"
           << "      return 200 '{\"ok\":true}';\n"
           << "    }\n"
           << "  }\n"
           << "}\n";
    config.close();
    process = std::make_unique<PeerProcess>(
        std::vector<std::string>{nginx, "-p", dir, "-c", dir + "/nginx.conf", "-e",
                                 dir + "/error.log"},
        false);
    if (!waitForListener(port_)) {
        process.reset();
        throw std::runtime_error("nginx did not start");
    }
}

std::string TlsNginx::url(const std::string& scheme, const std::string& path) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace zephrin::test
