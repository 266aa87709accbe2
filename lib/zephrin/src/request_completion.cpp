#include <zephrin/http_client.hpp>

namespace zephrin::detail {

bool RequestCompletion::complete(HttpResponse response) {
    ResponseCallback callback;
    {
        std::lock_guard lock(mutex_);
        if (!callback_) return false;
        callback = std::move(callback_);
        callback_ = nullptr;  // a moved-from std::function is not guaranteed to be empty
    }
    callback(std::move(response));
    return true;
}

bool RequestCompletion::isCompleted() const {
    std::lock_guard lock(mutex_);
    return !callback_;
}

}  // namespace zephrin::detail
