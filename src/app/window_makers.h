#pragma once

namespace qv {

class WindowManager;

// The one place where the application hands the registry the makers of the windows of the
// ui families (launcher, permission, camera preview, update, settings, sign-in, editor). A
// window without a maker opens as a placeholder.
void installWindowMakers(WindowManager& windows);

} // namespace qv
