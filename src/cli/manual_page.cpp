#include "cli/manual_page.hpp"

#include <array>
#include <map>
#include <span>
#include <vector>

#include "cli/command_lookup.hpp"
#include "cli/help_text.hpp"

namespace velmora::velm::cli {
namespace {

struct Entry {
    std::string_view term;
    std::string_view text;
};

constexpr std::array<Entry, 16> environment{{
    {"VELMORA_SERVER_URL",
     "Service origin used when neither the profile nor a --server option names one; also "
     "checked whenever it is set, so a malformed value makes every service command fail."},
    {"VELMORA_ACCESS_TOKEN",
     "Access token sent to the service, taking precedence over the token stored for the "
     "profile."},
    {"VELMORA_HTTP_TIMEOUT_SECONDS",
     "Request timeout in whole seconds, from 1 to 300, when --timeout is not given. The "
     "default is 30."},
    {"VELMORA_ALLOW_INSECURE_HTTP",
     "\"true\" or \"1\" accepts plain-HTTP service origins; \"false\" or \"0\" (the default) "
     "refuses them."},
    {"VELM_BROWSER",
     "Command that opens the browser sign-in page, run with the address as its only argument. "
     "When unset or empty the desktop's default handler is used."},
    {"VELM_RELEASE_SERVER_URL",
     "Origin of the release server asked by \"velm update check\" when --release-server is not "
     "given."},
    {"XDG_CONFIG_HOME, HOME",
     "Locate the configuration directory (see FILES); one of them must be set."},
    {"XDG_CACHE_HOME", "Locates the completion cache (see FILES)."},
    {"SSL_CERT_FILE, SSL_CERT_DIR",
     "Certificate authorities trusted for the service's certificate instead of the system's, "
     "as OpenSSL reads them."},
    {"https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY",
     "HTTP proxy for https:// servers, the first one set: host:port, http://host:port or "
     "http://user:password@host:port. Only http:// proxies are supported."},
    {"http_proxy, all_proxy, ALL_PROXY",
     "HTTP proxy for http:// servers, the first one set. HTTP_PROXY is never read, because a "
     "web server can set it from a request header."},
    {"no_proxy, NO_PROXY",
     "Hosts reached without the proxy, separated by commas: *, names (with their subdomains), "
     "IP addresses and CIDR blocks, each optionally with :port. Loopback is not exempt unless "
     "listed."},
    {"VELM_MAX_RETRIES",
     "How many times a GET, HEAD, PUT or DELETE is sent again when the service answers 429 or "
     "503 with a Retry-After of at most 30 seconds, from 0 (never) to 10. The default is 3. A "
     "longer wait ends the command at once; a POST or PATCH is never sent twice."},
    {"VELM_FOLLOW_OUTAGE",
     "How many seconds a command that follows or waits for a run (\"pipeline run --follow\", "
     "\"run logs --follow\", \"run wait\") keeps asking while the service does not answer: "
     "a connection refused, reset or timed out, or a 502, 503 or 504 without Retry-After. It "
     "asks again after 1 second, doubling to 30, with jitter, and resumes where it was, "
     "printing no log line twice. From 0 (give up at once) to 86400; the default is 300. A "
     "run is never started twice."},
    {"VELM_COMPLETE_TIMEOUT_MS",
     "How long, in milliseconds from 100 to 5000, shell completion waits for the service's names "
     "before it answers without them. The default is 1000."},
    {"VELM_DEBUG",
     "Anything but empty or 0 writes a trace of the network exchange to stderr, each line "
     "starting \"velm debug: \"; credentials show as *** and bodies only as sizes."},
}};

constexpr std::array<Entry, 5> files{{
    {"$XDG_CONFIG_HOME/Velm/",
     "The configuration directory, or ~/.config/Velm/ when XDG_CONFIG_HOME is unset. Created "
     "on first use."},
    {"profiles.json",
     "The profiles (a name, a service origin and the chosen workspace each) and which one is "
     "active. Created with mode 0666 less the umask."},
    {"credentials.json",
     "The access tokens of the profiles, except those kept in the system keyring (see TOKENS). "
     "Created with mode 0600, readable and writable by its owner only; velm writes no other "
     "secret anywhere."},
    {"*.lock",
     "Lock files (mode 0600) that keep two velm processes from changing a file at the same "
     "time."},
    {"$XDG_CACHE_HOME/velm/",
     "The names shell completion fetched from the service (identifiers, names and descriptions, "
     "never a token or a secret value), one owner-only file per profile, server, workspace and "
     "kind; ~/.cache/velm/ when XDG_CACHE_HOME is unset. A list is used as it is for 60 "
     "seconds, then served while a detached velm fetches it again, and not at all after a day. "
     "Damaged, foreign or linked files are ignored and replaced; the directory may be removed "
     "at any time."},
}};

constexpr std::array<Entry, 11> exitStatuses{{
    {"0", "Success, also after a declined confirmation."},
    {"1",
     "An internal error, or a service reply other than the ones below; also \"status\" when "
     "the service is unavailable, \"pipeline validate\" for an invalid source and a pipeline "
     "commit the service refuses."},
    {"2", "A usage error: unknown command, wrong operands, missing or invalid options."},
    {"3",
     "The service refused the access token (401): sign in again. Also \"auth status\" when "
     "there is no token or the service refuses it."},
    {"4", "Access denied (403); also \"access decision\" when the permission is denied."},
    {"5", "Not found (404)."},
    {"6", "A conflict (409 or 412), such as a duplicate name or a changed revision."},
    {"7",
     "The run waited for ended FAILED (\"run wait\", and \"pipeline run\" and \"run logs\" "
     "with --follow --exit-status)."},
    {"8", "The run waited for ended CANCELLED, CANCELED or STOPPED (as for 7)."},
    {"9",
     "--wait-timeout passed before the run ended; the run goes on (\"velm run cancel\" stops "
     "it)."},
    {"130", "Interrupted with Ctrl-C while following or waiting for a run; the run goes on."},
}};

/// Text made safe for roff: backslashes doubled, hyphens as the minus sign that options need
/// (so that they can be searched for and copied), and no line starting with a control character.
std::string escaped(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == '\\') {
            result += "\\e";
        } else if (c == '-') {
            result += "\\-";
        } else {
            result += c;
        }
    }
    if (!result.empty() && (result.front() == '.' || result.front() == '\'')) {
        result.insert(0, "\\&");
    }
    return result;
}

/// One word of a usage line in roff fonts: option names bold, placeholders italic.
std::string styledWord(std::string_view word) {
    if (word.size() > 2 && word.front() == '<' && word.back() == '>') {
        return "\\fI" + escaped(word.substr(1, word.size() - 2)) + "\\fR";
    }
    if (word.starts_with("-")) {
        return "\\fB" + escaped(word) + "\\fR";
    }
    return escaped(word);
}

/// A usage line for filled text: the command words bold, and no break inside one bracketed
/// option or between an option and its value.
std::string styledUsage(const CommandSpec& entry) {
    const std::string line = usageLine(entry);
    const std::size_t pathEnd = ("velm " + joinWords(entry.path.view())).size();
    std::string result = "\\fB" + escaped(line.substr(0, pathEnd)) + "\\fR";
    int depth = 0;
    std::string word;
    const auto flush = [&] {
        if (word.starts_with("[")) {
            result += "[";
            word.erase(0, 1);
        }
        const bool closes = word.ends_with("]");
        if (closes) {
            word.pop_back();
        }
        result += styledWord(word);
        if (closes) {
            result += "]";
        }
        word.clear();
    };
    for (std::size_t index = pathEnd; index < line.size(); ++index) {
        const char c = line[index];
        if (c == ' ') {
            if (!word.empty()) {
                flush();
            }
            const bool beforeValue = line.compare(index + 1, 7, "<value>") == 0;
            result += depth > 0 || beforeValue ? "\\ " : " ";
            continue;
        }
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        word += c;
    }
    if (!word.empty()) {
        flush();
    }
    return result;
}

void appendTaggedParagraphs(std::string& page, std::span<const Entry> entries) {
    for (const Entry& entry : entries) {
        page += ".TP\n.B " + escaped(entry.term) + "\n" + escaped(entry.text) + "\n";
    }
}

}  // namespace

std::string manualPage(std::string_view version) {
    std::string page;
    page += ".TH VELM 1 \"\" \"velm " + escaped(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\n";
    page += "velm \\- command\\-line client of the Velmora software\\-delivery service\n";
    page += ".SH SYNOPSIS\n";
    page += ".B velm\n.I command\n.RI [ operands ]\n.RI [ options ]\n.br\n";
    page += ".B velm help\n.RI [ topic ]\n.br\n";
    page += ".B velm \\-\\-version\n";
    page += ".SH DESCRIPTION\n";
    page +=
        "Every run of\n.B velm\nperforms one command against the Velmora service and ends. "
        "Results are printed on standard output, as text tables or, with\n"
        ".BR \"\\-\\-output json\" ,\n"
        "as JSON. Failures are reported on standard error, as a line starting with "
        "\"velm:\" or as one JSON object, and end in the exit statuses listed below.\n";
    page +=
        ".PP\nAn option that takes a value is followed by it, as the next argument or after "
        "\"=\" or \":\" (\\fB\\-\\-name=\\fIvalue\\fR). Options in square brackets may be "
        "left out; the others are required. Each option may be given once.\n";
    page += ".PP\n" +
            escaped(
                "An operand or option that names a resource takes its identifier, its name or, "
                "for some kinds, its slug, code or reference name, whole and exact; runs are "
                "named by identifier only. Where nothing matches exactly, the first characters of "
                "an identifier, at least four, name the one resource whose identifier begins with "
                "them (a short id): \"velm run logs b1c6\" shows the logs of the run whose "
                "identifier starts with b1c6. A start that two identifiers share is ambiguous, as "
                "a name that two resources share is. Names and slugs are never shortened, nor are "
                "the identifiers of team members, registry tokens and grants.") +
            "\n";
    page +=
        ".PP\n.B velm help\n.I topic\nand\n.B \\-\\-help\nprint the usage of one command "
        "or of a group of commands;\n.B velm completion\nprints a completion script for "
        "bash, zsh, fish or PowerShell, which asks velm itself what may come next on the "
        "command line.\n";

    page += ".SH COMMANDS\n.nh\n.ad l\n";
    // Grouped under their first word, in the order `velm help` lists the groups.
    std::map<std::string_view, std::vector<const CommandSpec*>> groups;
    for (const CommandSpec& entry : commandCatalogue) {
        groups[entry.path[0]].push_back(&entry);
    }
    for (const auto& [group, entries] : groups) {
        page += ".SS " + escaped(group) + "\n";
        for (const CommandSpec* entry : entries) {
            page += ".PP\n" + styledUsage(*entry) + "\n";
            if (!entry->notes.empty()) {
                page += ".br\n";
                for (std::string_view line : entry->notes) {
                    page += escaped(line) + "\n";
                }
            }
        }
    }
    page += ".ad\n.hy\n";

    page += ".SH GLOBAL OPTIONS\nEvery command accepts these options.\n";
    for (const GlobalOptionHelp& option : globalOptionHelp) {
        std::string term;
        std::string_view rest = option.synopsis;
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            term += (term.empty() ? "" : " ") + styledWord(rest.substr(0, space));
            rest = space == std::string_view::npos ? "" : rest.substr(space + 1);
        }
        page += ".TP\n" + term + "\n" + escaped(option.description) + ".\n";
    }

    page += ".SH ENVIRONMENT\n";
    appendTaggedParagraphs(page, environment);
    page += ".SH TOKENS\n";
    page +=
        escaped(
            "\"auth login\" and \"auth signup\" keep the access token of the profile in "
            "credentials.json. With --keyring they keep it in the system keyring instead: the "
            "Secret Service (GNOME Keyring, KWallet) through libsecret on Linux, the Credential "
            "Manager on Windows. The profile then records \"tokenStore\": \"keyring\" in "
            "profiles.json, and credentials.json holds no token for it. Signing in again "
            "without --keyring moves the token back to the file and removes it from the "
            "keyring, and the other way round; \"auth logout\" and \"profile delete\" "
            "remove it wherever it lives.") +
        "\n.PP\n" +
        escaped(
            "A command sends VELMORA_ACCESS_TOKEN when it is set, else the token from the "
            "keyring for a profile whose token lives there, else the one in credentials.json; "
            "\"auth status\" shows which, and whether the service accepts it. Only a command "
            "that sends the token of such a profile asks the keyring.") +
        "\n.PP\n" +
        escaped(
            "When the keyring cannot be used (libsecret or a session bus is missing, the "
            "keyring is locked or refuses, or it does not answer within 3 seconds) the "
            "command fails with the reason and changes nothing: velm never falls back to "
            "the file. Sign in without --keyring, or set VELMORA_ACCESS_TOKEN, instead. The "
            "Credential Manager keeps at most 2560 bytes, so a longer token is refused "
            "there.") +
        "\n";
    page += ".SH FILES\n";
    appendTaggedParagraphs(page, files);
    page += ".SH EXIT STATUS\n";
    appendTaggedParagraphs(page, exitStatuses);
    return page;
}

}  // namespace velmora::velm::cli
