#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace velmora::velm::infrastructure::http {

/// What one pass over a JSON text found.
struct JsonSyntax {
    /// The text is one JSON value with nothing but white space around it, as the JSON library
    /// would read it. False is not final: the check leaves rare forms to the library (a byte
    /// order mark, numbers a double cannot hold exactly as written, nesting beyond `maxNesting`).
    bool plainlyValid = false;
    /// The value is an array (meaningful only when plainlyValid).
    bool isArray = false;
};

/// Told, now and then as a check goes on, the offset of a comma between two elements of the
/// top-level array: everything before it is whole elements that passed.
using ElementsChecked = std::function<void(std::size_t commaOffset)>;

/// Checks `text` without building anything, several times faster than the JSON library's event
/// parser: large replies that are only printed need no more. Never calls a text valid that the
/// library refuses. `onElementsChecked`, when given, hears of the progress about every
/// `reportEvery` bytes, so that another thread can read what has passed while the rest is checked.
JsonSyntax checkJsonSyntax(std::string_view text, std::size_t maxNesting,
                           const ElementsChecked& onElementsChecked = {},
                           std::size_t reportEvery = 64 * 1024);

}  // namespace velmora::velm::infrastructure::http
