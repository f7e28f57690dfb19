#include "render/frame_input.h"

#include "render/frame_changes.h"

#include <algorithm>
#include <cstdio>

namespace qv {

void noteMissingScreenPicture(const FrameInputs& frames, const char* owner) {
    if (!std::holds_alternative<std::monostate>(frames.screen))
        return;
    std::printf("%s videoTexture is nil\n", owner);
    std::fflush(stdout);
}

bool forEachBand(const PixelView& view, int first, int end, const PixelBandConsumer& band) {
    first = std::max(first, 0);
    end = std::min(end, view.size.height());
    if (first >= end)
        return true;
    if (!view.rows)
        return view.data && band(view.data + qsizetype(first) * view.stride, view.stride, first, end - first);
    constexpr int height = FrameChange::bandHeight;
    for (int top = first / height * height; top < end; top += height) {
        const int count = std::min(height, view.size.height() - top);
        const PixelView::Rows rows = (*view.rows)(top, count);
        if (!rows.data || rows.stride < qsizetype(view.size.width()) * 4 || !band(rows.data, rows.stride, top, count))
            return false;
    }
    return true;
}

} // namespace qv
