#include "application/file_or_standard_input.hpp"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "config/utf8_path.hpp"

namespace velmora::velm::application {
std::string readFileOrStandardInput(std::string_view path, std::istream& in) {
    if (path == "-") {
        std::ostringstream whole;
        whole << in.rdbuf();
        return whole.str();
    }
    std::ifstream file{config::pathFromUtf8(path), std::ios::binary};
    if (!file) {
        throw std::runtime_error("cannot open file: " + std::string(path));
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace velmora::velm::application
