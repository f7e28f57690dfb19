#pragma once

#include "platform/system/focused_text_source.h"

#include <memory>

namespace qv {

// The focused element through AT-SPI2: the element named by the last focus event of the
// session's accessibility bus (looked for among the applications when no event has come yet).
// libatspi runs on a thread of its own with its own GLib main context; each question waits for
// its answer at most a quarter of a second, so a hung application cannot hold the caller up.
// Where the session has no bus (DBUS_SESSION_BUS_ADDRESS unset) or no accessibility bus,
// shared() gives nothing and nothing is started.
class AtspiFocusedTextSource final : public FocusedTextSource {
public:
    // The one source of the process, started on first use; null without AT-SPI.
    static AtspiFocusedTextSource* shared();
    ~AtspiFocusedTextSource() override;

    std::optional<TextRange> selectedTextRange() override;
    std::optional<QRectF> boundsForRange(TextRange range) override;
    std::optional<FocusedElementRole> role() override;
    std::optional<QRectF> frame() override;

private:
    class Worker;
    AtspiFocusedTextSource();
    std::unique_ptr<Worker> m_worker;
};

} // namespace qv
