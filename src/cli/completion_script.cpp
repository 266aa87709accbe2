#include "cli/completion_script.hpp"

#include <set>
#include <stdexcept>

#include "cli/command_lookup.hpp"

namespace velmora::velm::cli {
namespace {

std::string candidateWords() {
    std::set<std::string> words{"--help"};
    const auto addOptions = [&](const auto& names) {
        for (std::string_view name : names) {
            words.insert("--" + std::string(name));
        }
    };
    for (const CommandSpec& entry : commandCatalogue) {
        words.insert(entry.path.begin(), entry.path.end());
        addOptions(entry.valueOptions);
        addOptions(entry.flags);
    }
    addOptions(globalOptions.valueOptions);
    addOptions(globalOptions.flags);

    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += word;
    }
    return joined;
}

std::string zshFunction() {
    return "#compdef velm\n"
           "_velm() {\n"
           "  local -a candidates\n"
           "  candidates=(" +
           candidateWords() +
           ")\n"
           "  compadd -- $candidates\n"
           "}\n";
}

}  // namespace

std::string completionScript(std::string_view shell) {
    if (shell == "bash") {
        return "_velm_complete() {\n"
               "  local current=\"${COMP_WORDS[COMP_CWORD]}\"\n"
               "  COMPREPLY=( $(compgen -W '" +
               candidateWords() +
               "' -- \"$current\") )\n"
               "}\n"
               "complete -F _velm_complete velm\n";
    }
    if (shell == "zsh") {
        return zshFunction() + "compdef _velm velm\n";
    }
    if (shell == "fish") {
        return "complete -c velm -f -a '" + candidateWords() + "'\n";
    }
    throw std::invalid_argument("completion shell must be bash, zsh, or fish");
}

std::string completionFile(std::string_view shell) {
    if (shell != "zsh") {
        return completionScript(shell);
    }
    // compinit autoloads the file as the body of _velm: that first call must define the
    // function and then complete, where a sourced script only registers it.
    return zshFunction() +
           "if [[ \"${funcstack[1]}\" == _velm ]]; then\n"
           "  _velm \"$@\"\n"
           "else\n"
           "  compdef _velm velm\n"
           "fi\n";
}

}  // namespace velmora::velm::cli
