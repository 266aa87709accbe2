#pragma once

#include <zephrin/socket_handle.hpp>

typedef struct bio_st BIO;

namespace zephrin::detail {

/// An OpenSSL BIO over a non-blocking socket that moves bytes through the platform's socket
/// operations. Unlike OpenSSL's own socket BIO, which writes with write(2), its sends never
/// raise SIGPIPE, so no TLS call needs the signal masked. Does not close the socket.
/// Answers nullptr when OpenSSL cannot make one.
BIO* newSocketBio(SocketHandle socket);

}  // namespace zephrin::detail
