#include "app/window_makers.h"

#include "shell/window_manager.h"

namespace qv {

void installWindowMakers(WindowManager& windows) {
    // The ui families install their windows here as they land:
    //   windows.setLauncherMaker(...);       // "main"
    //   windows.setSettingsMaker(...);       // "settings", with the page to open
    //   windows.setLoginMaker(...);          // "login"
    //   windows.setProjectWindowMaker(...);  // one editor per project
    Q_UNUSED(windows);
}

} // namespace qv
