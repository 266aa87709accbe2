#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

namespace zephrin::test_support {

/// Whether python3 can be started to make the fixtures. It always can on the POSIX systems the
/// suite runs on (a missing one fails the tests there); under wine only Windows programs can,
/// so the tests that need it skip: the decoders they cover are the same on every platform.
inline bool haveCompressor() {
#ifdef _WIN32
    static const bool available = std::system("python3 --version > NUL 2>&1") == 0;
    return available;
#else
    return true;
#endif
}

/// Compresses `data` with Python's gzip/zlib modules (see compress_fixture.py for the formats).
inline std::string compressWithPython(const std::string& format, std::string_view data) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string stem = "zephrin-compress-" + std::to_string(::getpid()) + "-" + format;
    const auto input = dir / (stem + ".in");
    const auto output = dir / (stem + ".out");
    std::ofstream(input, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    // Double quotes serve both the POSIX shell and the Windows command interpreter.
    const std::string command = "python3 \"" VELM_SOURCE_DIR
                                "/tests/lib/zephrin/core/compress_fixture.py\" " +
                                format + " \"" + input.string() + "\" \"" + output.string() + "\"";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("compressor failed: " + command);
    std::ifstream in(output, std::ios::binary);
    std::string compressed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    return compressed;
}

/// Repetitive but not trivially periodic JSON-like text, `size` bytes long.
inline std::string sampleJson(std::size_t size) {
    std::string text = "[";
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += "{\"id\":" + std::to_string(i * 7919 % 100003) + ",\"name\":\"item-" +
                std::to_string(i) + "\",\"enabled\":" + (i % 3 ? "true" : "false") + "},";
    }
    text.resize(size);
    return text;
}

}  // namespace zephrin::test_support
