// libatspi's GLib headers come before Qt's, whose `signals` macro they would otherwise meet.
#include <atspi/atspi.h>

#include "platform/system/atspi_focused_text_source.h"

#include "base/logging.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <pthread.h>

namespace qv {
namespace {

constexpr auto answerTimeout = std::chrono::milliseconds(250);

template <class T>
struct GObjectDeleter {
    void operator()(T* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Drops the error libatspi reports; the answer is then none.
struct ErrorSink {
    ~ErrorSink() {
        if (error)
            g_error_free(error);
    }
    GError** operator&() { return &error; }
    explicit operator bool() const { return error != nullptr; }
    GError* error = nullptr;
};

std::optional<QRectF> rectangle(AtspiRect* rect, const ErrorSink& failed) {
    if (failed || !rect) {
        g_free(rect);
        return std::nullopt;
    }
    const QRectF result(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

FocusedElementRole roleOf(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_SPIN_BUTTON:
        return FocusedElementRole::textField;
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_PARAGRAPH:
        return FocusedElementRole::textArea;
    default:
        return FocusedElementRole::other;
    }
}

} // namespace

// Owns libatspi: every call into it runs on this worker's thread.
class AtspiFocusedTextSource::Worker {
public:
    bool start() {
        auto started = std::make_shared<std::promise<bool>>();
        std::future<bool> ready = started->get_future();
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        m_thread = std::thread([this, started] { run(*started); });
        const bool ok = ready.wait_for(std::chrono::seconds(5)) == std::future_status::ready && ready.get();
        if (!ok)
            stop();
        return ok;
    }

    void stop() {
        if (m_thread.joinable()) {
            g_main_loop_quit(m_loop);
            m_thread.join();
        }
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    // Runs the body on the worker's thread and waits for its answer, at most answerTimeout.
    template <class T>
    std::optional<T> ask(std::function<std::optional<T>()> body) {
        auto answer = std::make_shared<std::promise<std::optional<T>>>();
        std::future<std::optional<T>> future = answer->get_future();
        auto* task = new std::function<void()>([answer, body = std::move(body)] { answer->set_value(body()); });
        g_main_context_invoke_full(
            m_context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        if (future.wait_for(answerTimeout) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }

    // The text interface of the focused element; worker thread only.
    GObjectPtr<AtspiText> focusedText() {
        AtspiAccessible* focused = focusedElement();
        return GObjectPtr<AtspiText>(focused ? atspi_accessible_get_text_iface(focused) : nullptr);
    }

    // Worker thread only.
    AtspiAccessible* focusedElement() {
        if (!m_focused)
            m_focused.reset(findFocused());
        return m_focused.get();
    }

private:
    void run(std::promise<bool>& started) {
        pthread_setname_np(pthread_self(), "AtspiFocus");
        g_main_context_push_thread_default(m_context);
        const int initialised = atspi_init();
        if (initialised > 1) {
            started.set_value(false);
            return;
        }
        atspi_set_main_context(m_context);
        m_listener.reset(atspi_event_listener_new(
            [](AtspiEvent* event, void* self) {
                static_cast<Worker*>(self)->onFocusEvent(event);
                g_boxed_free(ATSPI_TYPE_EVENT, event);
            },
            this, nullptr));
        ErrorSink failed;
        if (!atspi_event_listener_register(m_listener.get(), "object:state-changed:focused", &failed)) {
            started.set_value(false);
            return;
        }
        started.set_value(true);
        g_main_loop_run(m_loop);
        atspi_event_listener_deregister(m_listener.get(), "object:state-changed:focused", nullptr);
        m_focused.reset();
        m_listener.reset();
        g_main_context_pop_thread_default(m_context);
    }

    void onFocusEvent(const AtspiEvent* event) {
        if (event->detail1 && event->source)
            m_focused.reset(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
        else if (!event->detail1 && event->source == m_focused.get())
            m_focused.reset();
    }

    // Asks each application for an element in the focused state; the first one found.
    static AtspiAccessible* findFocused() {
        GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop)
            return nullptr;
        AtspiStateSet* states = atspi_state_set_new(nullptr);
        atspi_state_set_add(states, ATSPI_STATE_FOCUSED);
        GObjectPtr<AtspiMatchRule> rule(atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr,
                                                             ATSPI_Collection_MATCH_NONE, nullptr,
                                                             ATSPI_Collection_MATCH_NONE, nullptr,
                                                             ATSPI_Collection_MATCH_NONE, FALSE));
        g_object_unref(states);
        const int count = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (int index = 0; index < count; ++index) {
            GObjectPtr<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), index, nullptr));
            if (!application)
                continue;
            GObjectPtr<AtspiCollection> collection(atspi_accessible_get_collection_iface(application.get()));
            if (!collection)
                continue;
            GArray* matches = atspi_collection_get_matches(collection.get(), rule.get(),
                                                           ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, nullptr);
            AtspiAccessible* found = nullptr;
            if (matches && matches->len > 0)
                found = static_cast<AtspiAccessible*>(g_object_ref(g_array_index(matches, AtspiAccessible*, 0)));
            if (matches) {
                for (guint match = 0; match < matches->len; ++match)
                    g_object_unref(g_array_index(matches, AtspiAccessible*, match));
                g_array_free(matches, TRUE);
            }
            if (found)
                return found;
        }
        return nullptr;
    }

    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    GObjectPtr<AtspiEventListener> m_listener;
    GObjectPtr<AtspiAccessible> m_focused;
};

AtspiFocusedTextSource* AtspiFocusedTextSource::shared() {
    static AtspiFocusedTextSource* const instance = [] {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QV_LOG_INFO("No session bus: the focused text caret is not followed");
            return static_cast<AtspiFocusedTextSource*>(nullptr);
        }
        auto* source = new AtspiFocusedTextSource;
        if (!source->m_worker->start()) {
            QV_LOG_WARNING("The accessibility bus cannot be reached: the focused text caret is not followed");
            source->m_worker.reset();
            delete source;
            return static_cast<AtspiFocusedTextSource*>(nullptr);
        }
        return source;
    }();
    return instance;
}

AtspiFocusedTextSource::AtspiFocusedTextSource() : m_worker(std::make_unique<Worker>()) {}

AtspiFocusedTextSource::~AtspiFocusedTextSource() {
    if (m_worker)
        m_worker->stop();
}

std::optional<TextRange> AtspiFocusedTextSource::selectedTextRange() {
    Worker* worker = m_worker.get();
    return worker->ask<TextRange>([worker]() -> std::optional<TextRange> {
        GObjectPtr<AtspiText> text = worker->focusedText();
        if (!text)
            return std::nullopt;
        ErrorSink failed;
        if (atspi_text_get_n_selections(text.get(), &failed) > 0 && !failed) {
            AtspiRange* selection = atspi_text_get_selection(text.get(), 0, &failed);
            if (selection && !failed) {
                const TextRange range{selection->start_offset, selection->end_offset - selection->start_offset};
                g_free(selection);
                return range;
            }
            g_free(selection);
        }
        ErrorSink caretFailed;
        const int caret = atspi_text_get_caret_offset(text.get(), &caretFailed);
        if (caretFailed || caret < 0)
            return std::nullopt;
        return TextRange{caret, 0};
    });
}

std::optional<QRectF> AtspiFocusedTextSource::boundsForRange(TextRange range) {
    if (range.location < 0 || range.length < 0)
        return std::nullopt; // no text has characters before its start
    Worker* worker = m_worker.get();
    return worker->ask<QRectF>([worker, range]() -> std::optional<QRectF> {
        GObjectPtr<AtspiText> text = worker->focusedText();
        if (!text)
            return std::nullopt;
        ErrorSink failed;
        AtspiRect* rect = atspi_text_get_range_extents(text.get(), range.location, range.location + range.length,
                                                       ATSPI_COORD_TYPE_SCREEN, &failed);
        return rectangle(rect, failed);
    });
}

std::optional<FocusedElementRole> AtspiFocusedTextSource::role() {
    Worker* worker = m_worker.get();
    return worker->ask<FocusedElementRole>([worker]() -> std::optional<FocusedElementRole> {
        AtspiAccessible* focused = worker->focusedElement();
        if (!focused)
            return std::nullopt;
        ErrorSink failed;
        const AtspiRole role = atspi_accessible_get_role(focused, &failed);
        if (failed)
            return std::nullopt;
        return roleOf(role);
    });
}

std::optional<QRectF> AtspiFocusedTextSource::frame() {
    Worker* worker = m_worker.get();
    return worker->ask<QRectF>([worker]() -> std::optional<QRectF> {
        AtspiAccessible* focused = worker->focusedElement();
        if (!focused)
            return std::nullopt;
        GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(focused));
        if (!component)
            return std::nullopt;
        ErrorSink failed;
        AtspiRect* rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &failed);
        return rectangle(rect, failed);
    });
}

} // namespace qv
