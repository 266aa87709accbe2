/*
 * Starts a task on a new std::thread and reports a failed start with one fixed error code and
 * message.
 */
#include <zephrin/thread_factory.hpp>

#include <system_error>

namespace zephrin {

std::thread ZephrinThreadFactory::createThread(std::function<void()> task) {
    try {
        return std::thread(std::move(task));
    } catch (const std::system_error&) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "failed to start thread");
    }
}

}  // namespace zephrin
