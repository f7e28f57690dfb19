#pragma once

// Internal to the X11 backend: nothing outside src/platform/x11 includes this header.

#include "platform/x11/x11_shared_memory.h"
#include "platform/x11/xcb_connection.h"

#include <QRect>
#include <QRegion>

#include <xcb/render.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qv::x11 {

// Leaves windows out of a grab of the root window. Once the top-level windows are redirected,
// the server keeps each one's contents in a pixmap of its own (a compositing manager redirects
// them; without one, this object asks for automatic redirection for as long as it lives, which
// changes nothing on the screen; a window redirected only now holds a copy of the screen where
// another covered it, so the application keeps them redirected from its start, X11WindowContents). Where a left-out window is visible, a frame is repainted from
// the windows beneath it, bottom to top and with their alpha, down to the root background that
// desktops publish on the root window (black without one). The left-out unit is the top-level
// window that holds a given window: a reparenting window manager's frame.
//
// It follows the stacking order from the root's structure events, and the windows beneath a
// left-out one through damage of their own: what they draw there does not reach the root.
// Capture thread only, on the capture's connection.
class WindowExclusion {
public:
    // Root events it needs besides the capture's own.
    static constexpr uint32_t rootEventMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

    // None when the server lacks Composite or Render. `displayRect` is the display the
    // capture's region belongs to (desktop windows must cover it).
    static std::unique_ptr<WindowExclusion> create(XcbConnection& connection, QRect captureRect, QRect displayRect);
    ~WindowExclusion();
    WindowExclusion(const WindowExclusion&) = delete;
    WindowExclusion& operator=(const WindowExclusion&) = delete;

    // The windows to leave out, and whether the desktop's own windows
    // (_NET_WM_WINDOW_TYPE_DESKTOP, where file managers draw desktop icons) covering the
    // display are left out too.
    void setExcluded(const std::vector<xcb_window_t>& windows, bool desktopWindows);

    // Takes an event of the connection; true when it changes what the captured region shows
    // (also where the server paints uncovered root background, which reports no damage).
    bool handleEvent(const xcb_generic_event_t* event);
    // Whether damage of the root in `area` can show in a frame: not where left-out windows
    // are repainted anyway.
    bool showsRootDamage(const QRect& area);
    // Takes damage of the root. Where it reaches the bare root, the root's background may have
    // been painted anew (xsetroot changes it without any event), so the copy of it beneath the
    // left-out windows is painted again; true when that copy is in the captured region.
    bool handleRootDamage(const QRect& area);
    // Repaints a frame of the captured region where left-out windows are visible, in two steps
    // around the frame's grab: the first sends the requests that need not wait for the grab,
    // so that one round trip brings both, and both show the screen of one moment; the second
    // writes the pixels into the grabbed frame. False when the server refused to give them.
    // `sharedSegment`: the MIT-SHM segment that holds the frame (from its first byte), none for
    // a frame in ordinary memory. While nothing beneath the left-out windows changes, the
    // pixels of the last repaint are used again.
    void beginRepaint(int bytesPerLine, uint32_t sharedSegment);
    bool finishRepaint(uchar* pixels);
    // The part of the captured region that is repainted, in root coordinates.
    QRegion repaintedRegion();

private:
    struct Format {
        xcb_render_pictformat_t id = XCB_NONE;
        bool alpha = false;
    };
    struct TopLevel {
        xcb_window_t window = XCB_NONE;
        QRect outer;           // with the border, root coordinates
        QPoint origin;         // inside the border
        QRegion shape;         // bounding shape, root coordinates
        bool shapeStale = true;
        bool viewable = false;
        bool inputOnly = false;
        xcb_visualid_t visual = XCB_NONE;
        bool leftOut = false;
        std::optional<bool> desktop; // whether it is (or holds) a desktop window, once asked
        xcb_render_picture_t picture = XCB_NONE;
        uint32_t damage = XCB_NONE;
    };

    WindowExclusion(XcbConnection& connection, QRect captureRect, QRect displayRect);
    bool initialise();
    void readStack();
    void release(TopLevel& topLevel);
    TopLevel* find(xcb_window_t window);
    void refreshIfStale();
    void computeRegion();
    void readShape(TopLevel& topLevel);
    bool isDesktop(TopLevel& topLevel);
    void markLeftOut();
    void readBackground();
    void shapeBackgroundWindow();
    void readCompositingManager();
    xcb_atom_t atom(const char* name);
    std::optional<Format> formatOf(xcb_visualid_t visual) const;
    bool touchesCapture(const QRect& rect) const { return rect.intersects(m_captureRect); }
    void paintScratch();
    uchar* keptPixels(size_t bytes);

    XcbConnection& m_connection;
    const QRect m_captureRect;
    const QRect m_displayRect;
    uint8_t m_damageNotify = 0;
    uint8_t m_shapeNotify = 0;
    bool m_hasShape = false;
    xcb_atom_t m_rootPixmapAtom = XCB_NONE;
    xcb_atom_t m_setRootPixmapAtom = XCB_NONE;
    xcb_atom_t m_windowTypeAtom = XCB_NONE;
    xcb_atom_t m_desktopTypeAtom = XCB_NONE;
    xcb_atom_t m_compositingManagerAtom = XCB_NONE;
    bool m_compositingManager = false; // as of the last stack read
    std::map<xcb_visualid_t, Format> m_formats;
    Format m_rootFormat;

    std::vector<xcb_window_t> m_requested;
    bool m_desktopWindows = false;
    std::map<xcb_window_t, xcb_window_t> m_topLevelOfRequested; // resolved once per stack read
    std::vector<TopLevel> m_stack; // bottom to top
    bool m_stackStale = true;
    bool m_regionStale = true;
    bool m_watchStale = false; // a window beneath moved: it may need watching for damage
    QRegion m_region;

    xcb_render_picture_t m_background = XCB_NONE;
    xcb_window_t m_backgroundWindow = XCB_NONE; // a copy of the bare root background, when one is needed
    std::optional<QRegion> m_backgroundShape;   // what of it is laid: the repainted region
    xcb_pixmap_t m_scratch = XCB_NONE;
    xcb_render_picture_t m_scratchPicture = XCB_NONE;

    // What the last repaint read of the rectangles narrower than the frame, one after another,
    // in shared memory when the server offers it. Valid while nothing beneath changed.
    bool m_sharedMemory = false;
    std::unique_ptr<SharedSegment> m_keptSegment;
    std::vector<uchar> m_keptHeap;
    std::vector<QRect> m_keptRects; // in the frame
    bool m_beneathChanged = true;

    // A repaint between its two steps.
    struct Pending {
        int bytesPerLine = 0;
        uint32_t sharedSegment = XCB_NONE;
        bool reuse = false;              // the kept pixels serve
        std::vector<QRect> bands;        // read straight into the frame, once grabbed
        std::vector<QRect> kept;
        uchar* keptMemory = nullptr;
        std::vector<xcb_shm_get_image_cookie_t> keptSharedReads;
        std::vector<xcb_get_image_cookie_t> keptReads;
    };
    std::optional<Pending> m_pending;
};

} // namespace qv::x11
