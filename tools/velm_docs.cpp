// Writes the documents generated from the command catalogue at build time: the manual page and
// the shell completion files that installation puts in place.
//   velm_docs manual <version> <file>
//   velm_docs completion <bash|zsh|fish|powershell> <file>

#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/completion_script.hpp"
#include "cli/manual_page.hpp"

namespace {

void writeFile(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        throw std::runtime_error(std::string("cannot write ") + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: velm_docs manual <version> <file> | completion <shell> <file>\n";
        return 2;
    }
    const std::string_view kind = argv[1];
    try {
        if (kind == "manual") {
            writeFile(argv[3], velmora::velm::cli::manualPage(argv[2]));
        } else if (kind == "completion") {
            writeFile(argv[3], velmora::velm::cli::completionScript(argv[2]));
        } else {
            std::cerr << "velm_docs: unknown document " << kind << "\n";
            return 2;
        }
    } catch (const std::exception& failure) {
        std::cerr << "velm_docs: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
