#include <zephrin/ip_address.hpp>

#include <openssl/err.h>
#include <openssl/x509v3.h>

namespace zephrin {

std::optional<std::vector<unsigned char>> parseIpAddress(const std::string& text) {
    // OpenSSL's parser is the one the certificate checks use, and it needs no platform header.
    ASN1_OCTET_STRING* parsed = a2i_IPADDRESS(text.c_str());
    ERR_clear_error();
    if (parsed == nullptr) {
        return std::nullopt;
    }
    const unsigned char* bytes = ASN1_STRING_get0_data(parsed);
    std::vector<unsigned char> address(bytes, bytes + ASN1_STRING_length(parsed));
    ASN1_OCTET_STRING_free(parsed);
    return address;
}

}  // namespace zephrin
