#pragma once

#include <QString>

namespace qv {

// Whether a compositing manager runs on the X display's default screen (it owns the selection
// "_NET_WM_CM_S<screen>"): only then do translucent windows show what lies below them. Empty
// means $DISPLAY; false when the display cannot be reached.
bool isCompositingManagerRunning(const QString& xDisplay = {});

} // namespace qv
