#pragma once

#include <QPoint>

#include <chrono>

#include <initializer_list>
#include <optional>
#include <vector>

struct _XDisplay;

namespace qv::test {

// Real pointer and keyboard input on $DISPLAY through XTest, as a user gives it, so a gesture
// reaches a widget through the window system and Qt's event delivery. Each call waits until
// the server has handled it and lets Qt process what arrives. Points are global.
class XTestInput {
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // False when the display or its XTest extension is missing.
    bool isOpen() const { return m_display != nullptr; }

    void moveTo(QPoint global);
    void press(int button = 1);
    void release(int button = 1);
    void click(QPoint global);
    // Presses at `from`, moves in steps to `to`, releases there.
    void drag(QPoint from, QPoint to, int steps = 8);
    // The same with keys held from before the press until after the release, as a hand moves a
    // window by the window manager's Alt+drag.
    void dragHoldingKeys(std::initializer_list<unsigned long> keysyms, QPoint from, QPoint to, int steps = 8);

    // Presses the keys in order and releases them in reverse, as a hand presses a combination
    // (modifiers first): by keysym (the key that carries it on the present layout), or by X11
    // key code for a physical key whatever the layout.
    void key(unsigned long keysym) { pressKeys({keysym}); }
    void pressKeys(std::initializer_list<unsigned long> keysyms);
    void pressKeyCodes(std::initializer_list<unsigned> keyCodes);
    // The same, the keys kept down for a while as a hand that holds them: long enough, the server
    // repeats the last key.
    void holdKeys(std::initializer_list<unsigned long> keysyms, std::chrono::milliseconds held);
    unsigned keyCode(unsigned long keysym) const;

    // Asks a top-level window to close as a window manager's close button does (WM_DELETE_WINDOW).
    void closeWindow(unsigned long window);

    // What a user asks of the window manager through its buttons, taskbar and pager; without a
    // manager nothing happens. Minimizes a window as the title bar's button does (WM_CHANGE_STATE
    // to IconicState), brings it back as a taskbar does (_NET_ACTIVE_WINDOW), shows another
    // workspace as a pager does (_NET_CURRENT_DESKTOP).
    void minimizeWindow(unsigned long window);
    void activateWindow(unsigned long window);
    void switchToWorkspace(unsigned index);
    // The manager's workspaces (_NET_NUMBER_OF_DESKTOPS) and the one shown (_NET_CURRENT_DESKTOP);
    // none without a manager that has them.
    std::optional<unsigned> workspaceCount() const;
    std::optional<unsigned> currentWorkspace() const;
    // Whether the window is on screen: mapped, and so are the windows it lies in.
    bool isViewable(unsigned long window) const;

private:
    std::vector<unsigned> keyCodes(std::initializer_list<unsigned long> keysyms) const;
    void chord(const std::vector<unsigned>& keyCodes);
    // A client message about `window` to the root window, where the manager hears it.
    void tellManager(unsigned long window, const char* type, std::initializer_list<long> data);
    std::optional<unsigned> rootCardinal(const char* name) const;
    void settle();
    _XDisplay* m_display = nullptr;
};

} // namespace qv::test
