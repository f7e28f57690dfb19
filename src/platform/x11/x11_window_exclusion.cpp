#include "platform/x11/x11_window_exclusion.h"

#include "base/logging.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstring>

namespace qv::x11 {
namespace {

QRect rectOf(int x, int y, int width, int height, int border) {
    return QRect(x, y, width + 2 * border, height + 2 * border);
}

std::vector<xcb_rectangle_t> xcbRectangles(const QRegion& region, QPoint offset) {
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region) {
        const QRect moved = rect.translated(-offset);
        rectangles.push_back({int16_t(moved.x()), int16_t(moved.y()), uint16_t(moved.width()), uint16_t(moved.height())});
    }
    return rectangles;
}

} // namespace

std::unique_ptr<WindowExclusion> WindowExclusion::create(XcbConnection& connection, QRect captureRect, QRect displayRect) {
    std::unique_ptr<WindowExclusion> exclusion(new WindowExclusion(connection, captureRect, displayRect));
    if (!exclusion->initialise())
        return nullptr;
    return exclusion;
}

WindowExclusion::WindowExclusion(XcbConnection& connection, QRect captureRect, QRect displayRect)
    : m_connection(connection), m_captureRect(captureRect), m_displayRect(displayRect) {}

bool WindowExclusion::initialise() {
    xcb_connection_t* c = m_connection.get();
    if (!m_connection.hasExtension(&xcb_composite_id) || !m_connection.hasExtension(&xcb_render_id)
        || !m_connection.hasExtension(&xcb_damage_id)) {
        QV_LOG_WARNING("{} lacks Composite, Render or DAMAGE: the application's windows stay in the recording",
                       m_connection.displayName());
        return false;
    }
    XcbReply<xcb_composite_query_version_reply_t> composite(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    XcbReply<xcb_render_query_version_reply_t> render(xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr));
    XcbReply<xcb_render_query_pict_formats_reply_t> formats(
        xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
    if (!composite || !render || !formats)
        return false;
    std::map<xcb_render_pictformat_t, bool> alphaOfFormat;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats.get()); it.rem; xcb_render_pictforminfo_next(&it))
        alphaOfFormat[it.data->id] = it.data->type == XCB_RENDER_PICT_TYPE_DIRECT && it.data->direct.alpha_mask != 0;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem;
         xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem; xcb_render_pictdepth_next(&depth)) {
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem; xcb_render_pictvisual_next(&visual))
                m_formats[visual.data->visual] = Format{visual.data->format, alphaOfFormat[visual.data->format]};
        }
    }
    const std::optional<Format> rootFormat = formatOf(m_connection.screen()->root_visual);
    if (!rootFormat)
        return false;
    m_rootFormat = *rootFormat;

    m_damageNotify = xcb_get_extension_data(c, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    if (m_connection.hasExtension(&xcb_shape_id)) {
        m_hasShape = true;
        m_shapeNotify = xcb_get_extension_data(c, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
    }
    m_rootPixmapAtom = atom("_XROOTPMAP_ID");
    m_setRootPixmapAtom = atom("ESETROOT_PMAP_ID");
    m_windowTypeAtom = atom("_NET_WM_WINDOW_TYPE");
    m_desktopTypeAtom = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    m_compositingManagerAtom = atom(qPrintable(QStringLiteral("_NET_WM_CM_S%1").arg(m_connection.screenNumber())));

    // Without a compositing manager the windows draw straight to the screen, and what one hides
    // of another is lost; automatic redirection keeps it and still shows the same picture. With
    // one it changes nothing. The server undoes it when this connection closes, at the latest.
    xcb_composite_redirect_subwindows(c, m_connection.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    readCompositingManager();
    readBackground();
    m_sharedMemory = m_connection.hasSharedMemory();
    return true;
}

void WindowExclusion::readCompositingManager() {
    xcb_connection_t* c = m_connection.get();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_compositingManagerAtom), nullptr));
    m_compositingManager = owner && owner->owner != XCB_NONE;
}

WindowExclusion::~WindowExclusion() {
    xcb_connection_t* c = m_connection.get();
    for (TopLevel& topLevel : m_stack)
        release(topLevel);
    if (m_background != XCB_NONE)
        xcb_render_free_picture(c, m_background);
    if (m_scratchPicture != XCB_NONE)
        xcb_render_free_picture(c, m_scratchPicture);
    if (m_scratch != XCB_NONE)
        xcb_free_pixmap(c, m_scratch);
    if (m_backgroundWindow != XCB_NONE)
        xcb_destroy_window(c, m_backgroundWindow);
    if (m_keptSegment)
        m_keptSegment->detach(c);
    xcb_composite_unredirect_subwindows(c, m_connection.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(c);
}

void WindowExclusion::setExcluded(const std::vector<xcb_window_t>& windows, bool desktopWindows) {
    m_requested = windows;
    m_desktopWindows = desktopWindows;
    // The windows may have been reparented since they were last resolved.
    m_stackStale = true;
}

xcb_atom_t WindowExclusion::atom(const char* name) {
    xcb_connection_t* c = m_connection.get();
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::optional<WindowExclusion::Format> WindowExclusion::formatOf(xcb_visualid_t visual) const {
    const auto found = m_formats.find(visual);
    if (found == m_formats.end())
        return std::nullopt;
    return found->second;
}

// The root background as desktops publish it: a pixmap of the screen's depth, tiled from the
// root's origin. Without one, and without a compositing manager, the root's own background
// (which X does not let a client read) is copied by the server into a window of ours at the
// bottom of the stack whose background is its parent's, and which takes no input. It is laid
// only beneath the left-out windows, which hide it: everywhere else the root itself stays in
// sight, so a change of its background shows on the screen and in the frames (and tells this
// object to paint the copy again, handleRootDamage()). A compositing manager would draw that
// window in place of its own backdrop, so there black stands in.
void WindowExclusion::readBackground() {
    xcb_connection_t* c = m_connection.get();
    if (m_background != XCB_NONE) {
        xcb_render_free_picture(c, m_background);
        m_background = XCB_NONE;
    }
    if (m_backgroundWindow != XCB_NONE) {
        xcb_destroy_window(c, m_backgroundWindow);
        m_backgroundWindow = XCB_NONE;
    }
    for (const xcb_atom_t property : {m_rootPixmapAtom, m_setRootPixmapAtom}) {
        if (property == XCB_NONE)
            continue;
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_connection.root(), property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            continue;
        const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
        if (!geometry || geometry->depth != m_connection.screen()->root_depth)
            continue;
        m_background = xcb_generate_id(c);
        const uint32_t repeat = XCB_RENDER_REPEAT_NORMAL;
        xcb_render_create_picture(c, m_background, pixmap, m_rootFormat.id, XCB_RENDER_CP_REPEAT, &repeat);
        return;
    }
    if (m_compositingManager || !m_hasShape)
        return;
    const xcb_screen_t* screen = m_connection.screen();
    m_backgroundWindow = xcb_generate_id(c);
    const uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_backgroundWindow, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_backgroundWindow, 0, 0, 0, nullptr);
    m_backgroundShape.reset();
    shapeBackgroundWindow();
    const uint32_t bottom = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c, m_backgroundWindow, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
    xcb_map_window(c, m_backgroundWindow);
    m_background = xcb_generate_id(c);
    xcb_render_create_picture(c, m_background, m_backgroundWindow, m_rootFormat.id, 0, nullptr);
}

// Lays the background copy where it is read, beneath the left-out windows; what it newly
// covers the server paints with the root's background as it is now.
void WindowExclusion::shapeBackgroundWindow() {
    if (m_backgroundWindow == XCB_NONE || m_backgroundShape == m_region)
        return;
    m_backgroundShape = m_region;
    const std::vector<xcb_rectangle_t> rectangles = xcbRectangles(m_region, QPoint(0, 0));
    xcb_shape_rectangles(m_connection.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         m_backgroundWindow, 0, 0, uint32_t(rectangles.size()), rectangles.data());
}

bool WindowExclusion::handleRootDamage(const QRect& area) {
    if (m_backgroundWindow == XCB_NONE)
        return false;
    refreshIfStale();
    if (m_region.isEmpty())
        return false; // nothing of the copy is laid; what is laid later is painted then
    QRegion bare(area);
    for (const TopLevel& topLevel : m_stack) {
        if (topLevel.viewable && !topLevel.inputOnly)
            bare -= topLevel.shape;
    }
    if (bare.isEmpty())
        return false;
    xcb_clear_area(m_connection.get(), 0, m_backgroundWindow, 0, 0, 0, 0);
    m_beneathChanged = true;
    return true;
}

void WindowExclusion::release(TopLevel& topLevel) {
    xcb_connection_t* c = m_connection.get();
    // Either may be gone with its window already; the server's error is ignored.
    if (topLevel.picture != XCB_NONE)
        xcb_render_free_picture(c, topLevel.picture);
    if (topLevel.damage != XCB_NONE)
        xcb_damage_destroy(c, topLevel.damage);
    topLevel.picture = XCB_NONE;
    topLevel.damage = XCB_NONE;
}

WindowExclusion::TopLevel* WindowExclusion::find(xcb_window_t window) {
    const auto found = std::find_if(m_stack.begin(), m_stack.end(), [&](const TopLevel& t) { return t.window == window; });
    return found == m_stack.end() ? nullptr : &*found;
}

// Reads the root's children in stacking order, their geometry, state and shape, in one
// pipelined batch.
void WindowExclusion::readStack() {
    xcb_connection_t* c = m_connection.get();
    const xcb_window_t root = m_connection.root();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    struct Pending {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_shape_get_rectangles_cookie_t shape;
    };
    std::vector<Pending> pending(size_t(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        pending[size_t(index)].attributes = xcb_get_window_attributes(c, children[index]);
        pending[size_t(index)].geometry = xcb_get_geometry(c, children[index]);
        if (m_hasShape)
            pending[size_t(index)].shape = xcb_shape_get_rectangles(c, children[index], XCB_SHAPE_SK_BOUNDING);
    }
    std::vector<TopLevel> stack;
    stack.reserve(size_t(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, pending[size_t(index)].attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, pending[size_t(index)].geometry, nullptr));
        XcbReply<xcb_shape_get_rectangles_reply_t> shape(
            m_hasShape ? xcb_shape_get_rectangles_reply(c, pending[size_t(index)].shape, nullptr) : nullptr);
        if (!attributes || !geometry || children[index] == m_backgroundWindow)
            continue; // gone meanwhile, or our own
        TopLevel topLevel;
        if (TopLevel* known = find(children[index])) {
            topLevel = *known;
            known->picture = XCB_NONE; // moved over
            known->damage = XCB_NONE;
        } else if (m_hasShape) {
            xcb_shape_select_input(c, children[index], 1);
        }
        topLevel.window = children[index];
        topLevel.outer = rectOf(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width);
        topLevel.origin = QPoint(geometry->x + geometry->border_width, geometry->y + geometry->border_width);
        topLevel.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        topLevel.inputOnly = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
        topLevel.visual = attributes->visual;
        topLevel.shape = QRegion(topLevel.outer);
        if (shape) {
            QRegion region;
            const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
            for (int r = 0; r < xcb_shape_get_rectangles_rectangles_length(shape.get()); ++r)
                region += QRect(rectangles[r].x, rectangles[r].y, rectangles[r].width, rectangles[r].height);
            topLevel.shape = region.translated(topLevel.origin) & topLevel.outer;
        }
        topLevel.shapeStale = false;
        stack.push_back(topLevel);
    }
    for (TopLevel& gone : m_stack)
        release(gone);
    m_stack = std::move(stack);

    readCompositingManager();

    m_topLevelOfRequested.clear();
    for (const xcb_window_t window : m_requested) {
        if (const std::optional<xcb_window_t> topLevel = m_connection.topLevelOf(window))
            m_topLevelOfRequested[window] = *topLevel;
    }
}

void WindowExclusion::readShape(TopLevel& topLevel) {
    topLevel.shapeStale = false;
    topLevel.shape = QRegion(topLevel.outer);
    if (!m_hasShape)
        return;
    xcb_connection_t* c = m_connection.get();
    XcbReply<xcb_shape_get_rectangles_reply_t> shape(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, topLevel.window, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!shape)
        return;
    QRegion region;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
    for (int r = 0; r < xcb_shape_get_rectangles_rectangles_length(shape.get()); ++r)
        region += QRect(rectangles[r].x, rectangles[r].y, rectangles[r].width, rectangles[r].height);
    topLevel.shape = region.translated(topLevel.origin) & topLevel.outer;
}

// A desktop window is of type _NET_WM_WINDOW_TYPE_DESKTOP itself or, under a reparenting
// window manager, holds one.
bool WindowExclusion::isDesktop(TopLevel& topLevel) {
    if (topLevel.desktop)
        return *topLevel.desktop;
    xcb_connection_t* c = m_connection.get();
    const auto hasDesktopType = [&](xcb_window_t window) -> std::optional<bool> {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, m_windowTypeAtom, XCB_ATOM_ATOM, 0, 32), nullptr));
        if (!reply || reply->type == XCB_NONE)
            return std::nullopt;
        const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(types, types + count, m_desktopTypeAtom) != types + count;
    };
    bool desktop = false;
    if (const std::optional<bool> own = hasDesktopType(topLevel.window)) {
        desktop = *own;
    } else {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, topLevel.window), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int index = 0; index < xcb_query_tree_children_length(tree.get()) && !desktop; ++index)
                desktop = hasDesktopType(children[index]).value_or(false);
        }
    }
    topLevel.desktop = desktop;
    return desktop;
}

void WindowExclusion::markLeftOut() {
    for (TopLevel& topLevel : m_stack) {
        const bool requested =
            std::any_of(m_topLevelOfRequested.cbegin(), m_topLevelOfRequested.cend(),
                        [&](const auto& entry) { return entry.second == topLevel.window; });
        topLevel.leftOut = requested
            || (m_desktopWindows && topLevel.viewable && !topLevel.inputOnly && topLevel.outer.contains(m_displayRect)
                && isDesktop(topLevel));
    }
}

void WindowExclusion::refreshIfStale() {
    if (m_stackStale) {
        readStack();
        m_stackStale = false;
        m_regionStale = true;
        m_beneathChanged = true;
    }
    for (TopLevel& topLevel : m_stack) {
        if (topLevel.shapeStale && topLevel.viewable) {
            readShape(topLevel);
            m_regionStale = true;
        }
    }
    if (!m_regionStale && !m_watchStale)
        return;
    m_watchStale = false;
    if (m_regionStale)
        computeRegion();
    // What the windows beneath draw there reaches the root only where nothing covers it.
    xcb_connection_t* c = m_connection.get();
    for (TopLevel& topLevel : m_stack) {
        if (topLevel.viewable && !topLevel.leftOut && !topLevel.inputOnly && topLevel.damage == XCB_NONE
            && m_region.intersects(topLevel.shape)) {
            topLevel.damage = xcb_generate_id(c);
            xcb_damage_create(c, topLevel.damage, topLevel.window, XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
            // What it drew before is read by the next repaint, what it draws after is reported.
            m_beneathChanged = true;
        }
    }
}

void WindowExclusion::computeRegion() {
    m_regionStale = false;
    markLeftOut();
    // Bottom to top: a left-out window adds what it covers, any other window takes away what it
    // covers of the left-out ones below it. A compositing manager may go on drawing a left-out
    // window as it was shaped before (a cut-out made while recording), so then all of its
    // rectangle is repainted.
    QRegion region;
    for (const TopLevel& topLevel : m_stack) {
        if (!topLevel.viewable || topLevel.inputOnly)
            continue;
        if (topLevel.leftOut)
            region += (m_compositingManager ? QRegion(topLevel.outer) : topLevel.shape) & m_captureRect;
        else if (!region.isEmpty())
            region -= topLevel.shape;
    }
    m_region = region;
    shapeBackgroundWindow();
}

QRegion WindowExclusion::repaintedRegion() {
    refreshIfStale();
    return m_region;
}

bool WindowExclusion::showsRootDamage(const QRect& area) {
    return !QRegion(area & m_captureRect).subtracted(repaintedRegion()).isEmpty();
}

bool WindowExclusion::handleEvent(const xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7f;
    const xcb_window_t root = m_connection.root();
    const auto shows = [this](const TopLevel* topLevel) { return topLevel && topLevel->viewable && touchesCapture(topLevel->outer); };
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        const auto* create = reinterpret_cast<const xcb_create_notify_event_t*>(event);
        if (create->parent == root)
            m_stackStale = true;
        return false;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroy->event != root)
            return false;
        m_stackStale = true;
        return shows(find(destroy->window));
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (reparent->event != root)
            return false;
        m_stackStale = true;
        return shows(find(reparent->window));
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto* circulate = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
        if (circulate->event != root)
            return false;
        m_stackStale = true;
        return shows(find(circulate->window));
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        // Both events have the event and the window at the same place.
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (map->event != root || map->window == m_backgroundWindow)
            return false;
        TopLevel* topLevel = find(map->window);
        if (!topLevel) {
            m_stackStale = true;
            return true;
        }
        topLevel->viewable = type == XCB_MAP_NOTIFY;
        topLevel->shapeStale = topLevel->shapeStale || topLevel->viewable;
        m_regionStale = true;
        m_beneathChanged = m_beneathChanged || m_region.intersects(topLevel->outer);
        // An unmapped window uncovers what lies beneath it; the server paints uncovered root
        // background without reporting damage.
        return touchesCapture(topLevel->outer);
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->event != root || configure->window == root || configure->window == m_backgroundWindow)
            return false;
        if (configure->above_sibling == XCB_NONE && m_backgroundWindow != XCB_NONE) {
            // A window lowered beneath the background copy would be hidden by it.
            const uint32_t bottom = XCB_STACK_MODE_BELOW;
            xcb_configure_window(m_connection.get(), m_backgroundWindow, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
        }
        const auto found = std::find_if(m_stack.begin(), m_stack.end(),
                                        [&](const TopLevel& t) { return t.window == configure->window; });
        if (found == m_stack.end()) {
            m_stackStale = true;
            return true;
        }
        const auto beneathLeftOut = [this](std::vector<TopLevel>::const_iterator it) {
            return std::none_of(m_stack.cbegin(), std::next(it), [](const TopLevel& t) { return t.leftOut; });
        };
        const bool wasBeneath = !m_regionStale && beneathLeftOut(found);
        TopLevel topLevel = *found;
        const QRect before = topLevel.outer;
        topLevel.outer = rectOf(configure->x, configure->y, configure->width, configure->height, configure->border_width);
        const QPoint origin(configure->x + configure->border_width, configure->y + configure->border_width);
        if (topLevel.outer.size() == before.size())
            topLevel.shape.translate(origin - topLevel.origin);
        else
            topLevel.shapeStale = true;
        topLevel.origin = origin;
        m_stack.erase(found);
        auto above = m_stack.begin();
        if (configure->above_sibling != XCB_NONE && configure->above_sibling != m_backgroundWindow) {
            above = std::find_if(m_stack.begin(), m_stack.end(),
                                 [&](const TopLevel& t) { return t.window == configure->above_sibling; });
            if (above == m_stack.end())
                m_stackStale = true;
            else
                ++above;
        }
        const auto inserted = m_stack.insert(above, topLevel);
        // Beneath every left-out window before and after, it changes nothing of what is
        // repainted, only what shows there (but a desktop window's size can make it one to
        // leave out).
        if (wasBeneath && !m_desktopWindows && beneathLeftOut(inserted))
            m_watchStale = true;
        else
            m_regionStale = true;
        // Moved or restacked where windows are repainted; a change of what is repainted itself
        // shows as other rectangles.
        m_beneathChanged = m_beneathChanged || m_region.intersects(before) || m_region.intersects(topLevel.outer);
        return topLevel.viewable && (touchesCapture(before) || touchesCapture(topLevel.outer));
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window != root || (property->atom != m_rootPixmapAtom && property->atom != m_setRootPixmapAtom))
            return false;
        readBackground();
        m_beneathChanged = true;
        return !repaintedRegion().isEmpty();
    }
    default:
        break;
    }
    if (m_hasShape && type == m_shapeNotify) {
        const auto* shape = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
        TopLevel* topLevel = find(shape->affected_window);
        if (!topLevel || shape->shape_kind != XCB_SHAPE_SK_BOUNDING)
            return false;
        topLevel->shapeStale = true;
        m_regionStale = true;
        m_beneathChanged = m_beneathChanged || m_region.intersects(topLevel->outer);
        return shows(topLevel);
    }
    if (type == m_damageNotify) {
        const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
        TopLevel* topLevel = find(notify->drawable);
        if (!topLevel || topLevel->damage != notify->damage)
            return false;
        xcb_damage_subtract(m_connection.get(), notify->damage, XCB_NONE, XCB_NONE);
        const QRect area = QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height).translated(topLevel->origin);
        const bool shows = repaintedRegion().intersects(area);
        m_beneathChanged = m_beneathChanged || shows;
        return shows;
    }
    return false;
}

// Paints the repainted region into the scratch pixmap: the root background, then the windows
// beneath, bottom to top.
void WindowExclusion::paintScratch() {
    xcb_connection_t* c = m_connection.get();
    const QPoint offset = m_captureRect.topLeft();
    if (m_scratch == XCB_NONE) {
        m_scratch = xcb_generate_id(c);
        xcb_create_pixmap(c, m_connection.screen()->root_depth, m_scratch, m_connection.root(), uint16_t(m_captureRect.width()),
                          uint16_t(m_captureRect.height()));
        m_scratchPicture = xcb_generate_id(c);
        xcb_render_create_picture(c, m_scratchPicture, m_scratch, m_rootFormat.id, 0, nullptr);
    }
    const std::vector<xcb_rectangle_t> all = xcbRectangles(m_region, offset);
    xcb_render_set_picture_clip_rectangles(c, m_scratchPicture, 0, 0, uint32_t(all.size()), all.data());
    const QRect bounds = m_region.boundingRect();
    if (m_background != XCB_NONE) {
        xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, m_background, XCB_NONE, m_scratchPicture, int16_t(bounds.x()),
                             int16_t(bounds.y()), 0, 0, int16_t(bounds.x() - offset.x()), int16_t(bounds.y() - offset.y()),
                             uint16_t(bounds.width()), uint16_t(bounds.height()));
    } else {
        const xcb_render_color_t black{0, 0, 0, 0xffff};
        xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, m_scratchPicture, black, uint32_t(all.size()), all.data());
    }
    for (TopLevel& topLevel : m_stack) {
        if (!topLevel.viewable || topLevel.leftOut || topLevel.inputOnly)
            continue;
        const QRegion part = m_region & topLevel.shape;
        const std::optional<Format> format = formatOf(topLevel.visual);
        if (part.isEmpty() || !format)
            continue;
        if (topLevel.picture == XCB_NONE) {
            topLevel.picture = xcb_generate_id(c);
            const uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
            xcb_render_create_picture(c, topLevel.picture, topLevel.window, format->id, XCB_RENDER_CP_SUBWINDOW_MODE,
                                      &includeInferiors);
        }
        const std::vector<xcb_rectangle_t> clip = xcbRectangles(part, offset);
        xcb_render_set_picture_clip_rectangles(c, m_scratchPicture, 0, 0, uint32_t(clip.size()), clip.data());
        const QRect box = part.boundingRect();
        xcb_render_composite(c, format->alpha ? XCB_RENDER_PICT_OP_OVER : XCB_RENDER_PICT_OP_SRC, topLevel.picture, XCB_NONE,
                             m_scratchPicture, int16_t(box.x() - topLevel.origin.x()), int16_t(box.y() - topLevel.origin.y()),
                             0, 0, int16_t(box.x() - offset.x()), int16_t(box.y() - offset.y()), uint16_t(box.width()),
                             uint16_t(box.height()));
    }
}

// Room for `bytes` of kept pixels; null when the server refuses a shared segment.
uchar* WindowExclusion::keptPixels(size_t bytes) {
    if (!m_sharedMemory) {
        m_keptHeap.resize(std::max(m_keptHeap.size(), bytes));
        return m_keptHeap.data();
    }
    if (!m_keptSegment || m_keptSegment->size() < bytes) {
        if (m_keptSegment)
            m_keptSegment->detach(m_connection.get());
        constexpr size_t granule = 64 * 1024; // a window resized a little needs no new segment
        m_keptSegment = SharedSegment::attach(m_connection.get(), (bytes + granule - 1) / granule * granule);
    }
    return m_keptSegment ? m_keptSegment->memory() : nullptr;
}

void WindowExclusion::beginRepaint(int bytesPerLine, uint32_t sharedSegment) {
    m_pending.reset();
    refreshIfStale();
    if (m_region.isEmpty())
        return;
    Pending& pending = m_pending.emplace();
    pending.bytesPerLine = bytesPerLine;
    pending.sharedSegment = sharedSegment;
    // Bands as wide as the frame go straight into the frame's shared memory (an area under a
    // left-out overlay is all one band); the other rectangles are read once into memory of
    // ours and kept for the frames after, to which nothing beneath them changes.
    size_t keptBytes = 0;
    for (const QRect& rect : m_region) {
        const QRect local = rect.translated(-m_captureRect.topLeft());
        if (sharedSegment != XCB_NONE && local.x() == 0 && local.width() == m_captureRect.width()) {
            pending.bands.push_back(local);
        } else {
            pending.kept.push_back(local);
            keptBytes += size_t(local.width()) * size_t(local.height()) * 4;
        }
    }
    if (!m_beneathChanged && pending.bands.empty() && pending.kept == m_keptRects) {
        pending.reuse = true;
        return;
    }
    m_keptRects.clear();
    if (!pending.kept.empty()) {
        pending.keptMemory = keptPixels(keptBytes);
        if (!pending.keptMemory) {
            m_sharedMemory = false; // refused: read through the connection from now on
            pending.keptMemory = keptPixels(keptBytes);
        }
    }
    paintScratch();
    xcb_connection_t* c = m_connection.get();
    size_t offset = 0;
    for (const QRect& local : pending.kept) {
        if (m_sharedMemory)
            pending.keptSharedReads.push_back(xcb_shm_get_image(c, m_scratch, int16_t(local.x()), int16_t(local.y()),
                                                                uint16_t(local.width()), uint16_t(local.height()), ~0u,
                                                                XCB_IMAGE_FORMAT_Z_PIXMAP, m_keptSegment->id(), uint32_t(offset)));
        else
            pending.keptReads.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_scratch, int16_t(local.x()),
                                                      int16_t(local.y()), uint16_t(local.width()), uint16_t(local.height()), ~0u));
        offset += size_t(local.width()) * size_t(local.height()) * 4;
    }
}

bool WindowExclusion::finishRepaint(uchar* pixels) {
    if (!m_pending)
        return true;
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    const auto copyKept = [&](const uchar* source) {
        for (const QRect& local : pending.kept) {
            const size_t rowBytes = size_t(local.width()) * 4;
            for (int row = 0; row < local.height(); ++row, source += rowBytes)
                std::memcpy(pixels + size_t(local.y() + row) * size_t(pending.bytesPerLine) + size_t(local.x()) * 4, source,
                            rowBytes);
        }
    };
    if (pending.reuse) {
        copyKept(m_sharedMemory ? m_keptSegment->memory() : m_keptHeap.data());
        return true;
    }
    xcb_connection_t* c = m_connection.get();
    // After the grab, which would overwrite them.
    std::vector<xcb_shm_get_image_cookie_t> bandReads;
    for (const QRect& local : pending.bands)
        bandReads.push_back(xcb_shm_get_image(c, m_scratch, 0, int16_t(local.y()), uint16_t(local.width()), uint16_t(local.height()),
                                              ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, pending.sharedSegment,
                                              uint32_t(size_t(local.y()) * size_t(pending.bytesPerLine))));
    bool complete = true;
    for (const xcb_shm_get_image_cookie_t& cookie : pending.keptSharedReads)
        complete = XcbReply<xcb_shm_get_image_reply_t>(xcb_shm_get_image_reply(c, cookie, nullptr)) != nullptr && complete;
    size_t offset = 0;
    for (size_t index = 0; index < pending.keptReads.size(); ++index) {
        XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(c, pending.keptReads[index], nullptr));
        const size_t bytes = size_t(pending.kept[index].width()) * size_t(pending.kept[index].height()) * 4;
        if (image && size_t(xcb_get_image_data_length(image.get())) >= bytes)
            std::memcpy(pending.keptMemory + offset, xcb_get_image_data(image.get()), bytes);
        else
            complete = false;
        offset += bytes;
    }
    for (const xcb_shm_get_image_cookie_t& cookie : bandReads)
        complete = XcbReply<xcb_shm_get_image_reply_t>(xcb_shm_get_image_reply(c, cookie, nullptr)) != nullptr && complete;
    if (!complete)
        return false; // the frame keeps the root's pixels there, the next repaint reads again
    copyKept(pending.keptMemory);
    m_keptRects = pending.kept;
    m_beneathChanged = false;
    return true;
}

} // namespace qv::x11
