#include "tls_socket_bio.hpp"

#include <openssl/bio.h>

#include <climits>
#include <mutex>

#include "socket_operations.hpp"

namespace zephrin::detail {

namespace {

SocketHandle socketOf(BIO* bio) {
    return SocketHandle(reinterpret_cast<SocketHandle::Native>(BIO_get_data(bio)));
}

int answer(BIO* bio, const IoResult& result, bool reading) {
    BIO_clear_retry_flags(bio);
    switch (result.status) {
        case IoResult::Status::Done:
            return static_cast<int>(result.bytes);
        case IoResult::Status::WouldBlock:
            if (reading) {
                BIO_set_retry_read(bio);
            } else {
                BIO_set_retry_write(bio);
            }
            return -1;
        case IoResult::Status::Closed:
            BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
            return 0;
        case IoResult::Status::Failed:
            break;
    }
    return -1;
}

int clampLength(int length) {
    return length < 0 ? 0 : length;
}

int socketWrite(BIO* bio, const char* data, int length) {
    return answer(bio, sendSome(socketOf(bio), data, static_cast<std::size_t>(clampLength(length))),
                  false);
}

int socketRead(BIO* bio, char* buffer, int length) {
    if (length <= 0) {
        return 0;
    }
    return answer(bio, receiveSome(socketOf(bio), buffer, static_cast<std::size_t>(length)), true);
}

int socketPuts(BIO* bio, const char* text) {
    int length = 0;
    while (text[length] != '\0' && length < INT_MAX) {
        ++length;
    }
    return socketWrite(bio, text, length);
}

long socketControl(BIO* bio, int command, long, void*) {
    switch (command) {
        case BIO_CTRL_FLUSH:
        case BIO_CTRL_DUP:
            return 1;
        case BIO_CTRL_EOF:
            return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0 ? 1 : 0;
        default:
            return 0;
    }
}

int socketCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

const BIO_METHOD* socketMethod() {
    static BIO_METHOD* method = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        BIO_METHOD* made =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zephrin socket");
        if (made == nullptr) {
            return;
        }
        BIO_meth_set_write(made, socketWrite);
        BIO_meth_set_read(made, socketRead);
        BIO_meth_set_puts(made, socketPuts);
        BIO_meth_set_ctrl(made, socketControl);
        BIO_meth_set_create(made, socketCreate);
        method = made;  // lives as long as the process, like OpenSSL's own methods
    });
    return method;
}

}  // namespace

BIO* newSocketBio(SocketHandle socket) {
    const BIO_METHOD* method = socketMethod();
    if (method == nullptr || !socket.valid()) {
        return nullptr;
    }
    BIO* bio = BIO_new(method);
    if (bio != nullptr) {
        BIO_set_data(bio, reinterpret_cast<void*>(socket.native()));
    }
    return bio;
}

}  // namespace zephrin::detail
