#include "infrastructure/config/path_text.hpp"

namespace velmora::velm::infrastructure::config {

std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace velmora::velm::infrastructure::config
