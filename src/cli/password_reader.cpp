#include "cli/password_reader.hpp"

#include <stdexcept>

namespace velmora::velm::platform {
namespace {

constexpr char kReadFailure[] = "cannot read password";

}  // namespace

std::string collectHiddenKeys(std::istream& keys) {
    std::string text;
    for (;;) {
        const int key = keys.get();
        if (key == std::char_traits<char>::eof()) {
            throw std::runtime_error(kReadFailure);
        }
        if (key == '\r' || key == '\n') {
            return text;
        }
        if (key == 8 || key == 127) {
            if (!text.empty()) {
                text.pop_back();
            }
        } else if (key >= 32 && key <= 126) {
            text.push_back(static_cast<char>(key));
        }
    }
}

std::string readPasswordLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) {
        throw std::runtime_error(kReadFailure);
    }
    return line;
}

}  // namespace velmora::velm::platform
