#include "infrastructure/keyring/secret_service_keyring.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmora::velm::infrastructure::keyring {
namespace {

using application::port::KeyringEntry;
using application::port::KeyringUnavailable;

// The few GLib and libsecret declarations velm uses, written out so that building needs neither
// library nor their headers: both are reached only through dlsym at run time. They follow the
// libraries' stable C interfaces.
using gboolean = int;
using gpointer = void*;
using GQuark = std::uint32_t;
struct GError {
    GQuark domain;
    int code;
    char* message;
};
struct GMainContext;
struct GCancellable;
struct GAsyncResult;
struct GObject;
struct GSource;
struct GList {
    gpointer data;
    GList* next;
    GList* prev;
};
using GAsyncReadyCallback = void (*)(GObject*, GAsyncResult*, gpointer);
using GSourceFunc = gboolean (*)(gpointer);
using GDestroyNotify = void (*)(gpointer);

constexpr int kSchemaAttributeString = 0;
struct SecretSchemaAttribute {
    const char* name;
    int type;
};
struct SecretSchema {
    const char* name;
    int flags;
    SecretSchemaAttribute attributes[32];
    int reserved;
    gpointer reserved1;
    gpointer reserved2;
    gpointer reserved3;
    gpointer reserved4;
    gpointer reserved5;
    gpointer reserved6;
    gpointer reserved7;
};

constexpr gboolean kRemoveSource = 0;
// SECRET_SEARCH_ALL: every match, locked or not, and nothing unlocked or loaded on the way.
constexpr int kSearchAll = 1 << 1;
constexpr int kSecretErrorIsLocked = 2;
// GDBusError codes that mean nothing serves the Secret Service on the session bus: no such
// name, no owner, no server, a connection lost, and every failure to start a service.
constexpr int kDBusServiceUnknown = 2;
constexpr int kDBusNameHasNoOwner = 3;
constexpr int kDBusNoServer = 11;
constexpr int kDBusDisconnected = 15;
constexpr int kDBusFirstSpawnError = 23;
constexpr int kDBusLastSpawnError = 34;

constexpr char kUnavailable[] = "no system keyring is available: ";
constexpr char kLocked[] = "the system keyring is locked (unlock it first)";
// A call that ignores its cancellation is abandoned this long after the deadline.
constexpr std::chrono::milliseconds kGraceAfterCancel{250};

const SecretSchema& tokenSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.velmora.Velm.AccessToken";
        s.attributes[0] = {"profile", kSchemaAttributeString};
        s.attributes[1] = {"server", kSchemaAttributeString};
        return s;
    }();
    return schema;
}

/// The functions velm calls, found in the library loaded at run time.
struct LibSecret {
    GMainContext* (*g_main_context_new)();
    void (*g_main_context_unref)(GMainContext*);
    void (*g_main_context_push_thread_default)(GMainContext*);
    void (*g_main_context_pop_thread_default)(GMainContext*);
    gboolean (*g_main_context_iteration)(GMainContext*, gboolean);
    GSource* (*g_timeout_source_new)(unsigned);
    void (*g_source_set_callback)(GSource*, GSourceFunc, gpointer, GDestroyNotify);
    unsigned (*g_source_attach)(GSource*, GMainContext*);
    void (*g_source_destroy)(GSource*);
    void (*g_source_unref)(GSource*);
    GCancellable* (*g_cancellable_new)();
    void (*g_cancellable_cancel)(GCancellable*);
    gboolean (*g_cancellable_is_cancelled)(GCancellable*);
    gpointer (*g_object_ref)(gpointer);
    void (*g_object_unref)(gpointer);
    void (*g_error_free)(GError*);
    GQuark (*g_dbus_error_quark)();
    GQuark (*g_io_error_quark)();
    void (*g_list_free_full)(GList*, GDestroyNotify);
    GQuark (*secret_error_get_quark)();
    void (*secret_password_store)(const SecretSchema*, const char*, const char*, const char*,
                                  GCancellable*, GAsyncReadyCallback, gpointer, ...);
    gboolean (*secret_password_store_finish)(GAsyncResult*, GError**);
    void (*secret_password_lookup)(const SecretSchema*, GCancellable*, GAsyncReadyCallback,
                                   gpointer, ...);
    char* (*secret_password_lookup_finish)(GAsyncResult*, GError**);
    void (*secret_password_clear)(const SecretSchema*, GCancellable*, GAsyncReadyCallback, gpointer,
                                  ...);
    gboolean (*secret_password_clear_finish)(GAsyncResult*, GError**);
    void (*secret_password_free)(char*);
    void (*secret_password_search)(const SecretSchema*, int, GCancellable*, GAsyncReadyCallback,
                                   gpointer, ...);
    GList* (*secret_password_search_finish)(GAsyncResult*, GError**);

    /// Loads the library; libsecret brings GLib, GObject and GIO along, whose symbols the same
    /// handle finds. The library stays loaded: GLib's types cannot be unregistered.
    explicit LibSecret(const std::string& file) {
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            throw KeyringUnavailable(kUnavailable + std::string(dlerror()));
        }
        const auto bind = [handle](auto& function, const char* name) {
            void* symbol = dlsym(handle, name);
            if (symbol == nullptr) {
                throw KeyringUnavailable(kUnavailable + std::string(name) +
                                         " is missing from the installed libsecret");
            }
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
        };
        bind(g_main_context_new, "g_main_context_new");
        bind(g_main_context_unref, "g_main_context_unref");
        bind(g_main_context_push_thread_default, "g_main_context_push_thread_default");
        bind(g_main_context_pop_thread_default, "g_main_context_pop_thread_default");
        bind(g_main_context_iteration, "g_main_context_iteration");
        bind(g_timeout_source_new, "g_timeout_source_new");
        bind(g_source_set_callback, "g_source_set_callback");
        bind(g_source_attach, "g_source_attach");
        bind(g_source_destroy, "g_source_destroy");
        bind(g_source_unref, "g_source_unref");
        bind(g_cancellable_new, "g_cancellable_new");
        bind(g_cancellable_cancel, "g_cancellable_cancel");
        bind(g_cancellable_is_cancelled, "g_cancellable_is_cancelled");
        bind(g_object_ref, "g_object_ref");
        bind(g_object_unref, "g_object_unref");
        bind(g_error_free, "g_error_free");
        bind(g_dbus_error_quark, "g_dbus_error_quark");
        bind(g_io_error_quark, "g_io_error_quark");
        bind(g_list_free_full, "g_list_free_full");
        bind(secret_error_get_quark, "secret_error_get_quark");
        bind(secret_password_store, "secret_password_store");
        bind(secret_password_store_finish, "secret_password_store_finish");
        bind(secret_password_lookup, "secret_password_lookup");
        bind(secret_password_lookup_finish, "secret_password_lookup_finish");
        bind(secret_password_clear, "secret_password_clear");
        bind(secret_password_clear_finish, "secret_password_clear_finish");
        bind(secret_password_free, "secret_password_free");
        bind(secret_password_search, "secret_password_search");
        bind(secret_password_search_finish, "secret_password_search_finish");
    }
};

/// One call in flight. Its replies and timers find it through the pointer they were given.
struct PendingCall {
    const LibSecret* glib = nullptr;
    GCancellable* cancellable = nullptr;
    GAsyncResult* result = nullptr;
    bool abandoned = false;
};

void onReply(GObject*, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<PendingCall*>(data);
    call->result = static_cast<GAsyncResult*>(call->glib->g_object_ref(result));
}

gboolean onDeadline(gpointer data) {
    auto* call = static_cast<PendingCall*>(data);
    call->glib->g_cancellable_cancel(call->cancellable);
    return kRemoveSource;
}

gboolean onAbandon(gpointer data) {
    static_cast<PendingCall*>(data)->abandoned = true;
    return kRemoveSource;
}

/// When one keyring operation, which may take two calls, must have been answered.
struct Deadline {
    std::chrono::steady_clock::time_point at;
    std::chrono::milliseconds allowed;

    explicit Deadline(std::chrono::milliseconds allowance)
        : at(std::chrono::steady_clock::now() + allowance), allowed(allowance) {}

    std::chrono::milliseconds left() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            at - std::chrono::steady_clock::now());
        return std::max(left, std::chrono::milliseconds(0));
    }
};

std::string deadlineText(std::chrono::milliseconds deadline) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(deadline).count();
    if (seconds >= 1 && std::chrono::milliseconds(std::chrono::seconds(seconds)) == deadline) {
        return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    }
    return std::to_string(deadline.count()) + " milliseconds";
}

}  // namespace

struct SecretServiceKeyring::Session {
    LibSecret glib;
    GMainContext* context;

    explicit Session(const std::string& file) : glib(file), context(glib.g_main_context_new()) {}
    ~Session() { glib.g_main_context_unref(context); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    GSource* addTimer(std::chrono::milliseconds delay, GSourceFunc callback, PendingCall* call) {
        GSource* timer = glib.g_timeout_source_new(static_cast<unsigned>(delay.count()));
        glib.g_source_set_callback(timer, callback, call, nullptr);
        glib.g_source_attach(timer, context);
        return timer;
    }

    void removeTimer(GSource* timer) {
        glib.g_source_destroy(timer);
        glib.g_source_unref(timer);
    }

    /// Starts one asynchronous call with `start`, runs this context until its reply arrives and
    /// returns what its finish function (`finish`) made of it. The call is cancelled at the
    /// deadline, which libsecret answers at once with a cancelled reply.
    template <typename Start, typename Finish>
    auto call(const Deadline& deadline, Start&& start, Finish&& finish)
        -> std::invoke_result_t<Finish, GAsyncResult*, GError**> {
        auto pending = std::make_unique<PendingCall>();
        pending->glib = &glib;
        pending->cancellable = glib.g_cancellable_new();
        // Replies are delivered to the context that was the thread's default when the call began.
        glib.g_main_context_push_thread_default(context);
        start(pending->cancellable, &onReply, pending.get());
        GSource* cancelTimer = addTimer(deadline.left(), &onDeadline, pending.get());
        GSource* abandonTimer =
            addTimer(deadline.left() + kGraceAfterCancel, &onAbandon, pending.get());
        while (pending->result == nullptr && !pending->abandoned) {
            glib.g_main_context_iteration(context, 1);
        }
        removeTimer(cancelTimer);
        removeTimer(abandonTimer);
        glib.g_main_context_pop_thread_default(context);
        if (pending->result == nullptr) {
            // The call ignored its cancellation. A reply may still come while a later call runs
            // this context, and must find its record: it is left behind.
            pending.release();
            throw KeyringUnavailable(notAnswered(deadline));
        }
        GError* error = nullptr;
        auto outcome = finish(pending->result, &error);
        const bool cancelled = glib.g_cancellable_is_cancelled(pending->cancellable) != 0;
        glib.g_object_unref(pending->result);
        glib.g_object_unref(pending->cancellable);
        if (error != nullptr) {
            const std::string message = cancelled ? notAnswered(deadline) : failureMessage(*error);
            glib.g_error_free(error);
            throw KeyringUnavailable(message);
        }
        return outcome;
    }

    static std::string notAnswered(const Deadline& deadline) {
        return "the system keyring did not answer within " + deadlineText(deadline.allowed);
    }

    std::string failureMessage(const GError& error) const {
        const std::string reason = error.message != nullptr ? error.message : "unknown failure";
        if (error.domain == glib.secret_error_get_quark() && error.code == kSecretErrorIsLocked) {
            return kLocked;
        }
        // Failures to reach the bus itself come as I/O errors.
        const bool noService =
            error.domain == glib.g_io_error_quark() ||
            (error.domain == glib.g_dbus_error_quark() &&
             (error.code == kDBusServiceUnknown || error.code == kDBusNameHasNoOwner ||
              error.code == kDBusNoServer || error.code == kDBusDisconnected ||
              (error.code >= kDBusFirstSpawnError && error.code <= kDBusLastSpawnError)));
        return (noService ? kUnavailable : "the system keyring refused the request: ") + reason;
    }

    /// Whether items of the schema match these attributes (a NULL-terminated list of names and
    /// values) whatever their lock: the simple calls skip locked items without a word, so an item
    /// they did not see but this finds is locked.
    template <typename... Attributes>
    bool hasLockedMatch(const Deadline& deadline, Attributes... attributes) {
        return call(
            deadline,
            [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
                glib.secret_password_search(&tokenSchema(), kSearchAll, cancellable, done, data,
                                            attributes..., static_cast<char*>(nullptr));
            },
            [&](GAsyncResult* result, GError** error) {
                GList* items = glib.secret_password_search_finish(result, error);
                glib.g_list_free_full(items, glib.g_object_unref);
                return items != nullptr;
            });
    }
};

SecretServiceKeyring::SecretServiceKeyring(std::string library, std::chrono::milliseconds deadline)
    : library_(std::move(library)), deadline_(deadline) {}

SecretServiceKeyring::~SecretServiceKeyring() = default;

SecretServiceKeyring::Session& SecretServiceKeyring::session() {
    if (!session_) {
        session_ = std::make_unique<Session>(library_);
    }
    return *session_;
}

std::optional<std::string> SecretServiceKeyring::loadToken(const KeyringEntry& entry) {
    Session& s = session();
    const Deadline deadline(deadline_);
    std::optional<std::string> token = s.call(
        deadline,
        [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
            s.glib.secret_password_lookup(&tokenSchema(), cancellable, done, data, "profile",
                                          entry.profileName.c_str(), "server",
                                          entry.serverUrl.c_str(), static_cast<char*>(nullptr));
        },
        [&](GAsyncResult* result, GError** error) -> std::optional<std::string> {
            char* secret = s.glib.secret_password_lookup_finish(result, error);
            if (secret == nullptr) {
                return std::nullopt;
            }
            std::string found(secret);
            // Wipes the library's copy before freeing it.
            s.glib.secret_password_free(secret);
            return found;
        });
    if (!token && s.hasLockedMatch(deadline, "profile", entry.profileName.c_str(), "server",
                                   entry.serverUrl.c_str())) {
        throw KeyringUnavailable(kLocked);
    }
    return token;
}

void SecretServiceKeyring::saveToken(const KeyringEntry& entry, const std::string& token) {
    Session& s = session();
    const Deadline deadline(deadline_);
    const std::string label =
        "Velmora access token for profile " + entry.profileName + " (" + entry.serverUrl + ")";
    const gboolean stored = s.call(
        deadline,
        [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
            // No collection: the default one, the user's login keyring.
            s.glib.secret_password_store(&tokenSchema(), nullptr, label.c_str(), token.c_str(),
                                         cancellable, done, data, "profile",
                                         entry.profileName.c_str(), "server",
                                         entry.serverUrl.c_str(), static_cast<char*>(nullptr));
        },
        [&](GAsyncResult* result, GError** error) {
            return s.glib.secret_password_store_finish(result, error);
        });
    if (stored == 0) {
        throw KeyringUnavailable(
            "the system keyring refused the request: the token was not stored");
    }
}

void SecretServiceKeyring::removeToken(const std::string& profileName) {
    Session& s = session();
    const Deadline deadline(deadline_);
    const gboolean removed = s.call(
        deadline,
        [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
            s.glib.secret_password_clear(&tokenSchema(), cancellable, done, data, "profile",
                                         profileName.c_str(), static_cast<char*>(nullptr));
        },
        [&](GAsyncResult* result, GError** error) {
            return s.glib.secret_password_clear_finish(result, error);
        });
    if (removed == 0 && s.hasLockedMatch(deadline, "profile", profileName.c_str())) {
        throw KeyringUnavailable(kLocked);
    }
}

}  // namespace velmora::velm::infrastructure::keyring

#ifdef __SANITIZE_ADDRESS__
// GLib and libsecret keep what they set up once per process (the type system, the bus connection,
// libsecret's service object) until exit and never free it, which LeakSanitizer would report as
// leaks of every process that used the keyring. What velm itself allocates is still checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libsecret-1.so\n";
}

// Without this, every such process would end its error output with a list of the suppressions
// used, after velm's own report.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
