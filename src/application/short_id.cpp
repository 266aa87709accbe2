#include "application/short_id.hpp"

namespace velmora::velm::application {

bool longEnoughForShortId(std::string_view selector) {
    std::size_t characters = 0;
    for (const char byte : selector) {
        // Continuation bytes of a UTF-8 sequence do not start a character.
        if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) {
            ++characters;
        }
    }
    return characters >= shortIdMinimumLength;
}

}  // namespace velmora::velm::application
