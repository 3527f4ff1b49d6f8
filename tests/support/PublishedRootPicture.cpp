/*
 * Draws a picture into a pixmap on the X server, makes that pixmap the root window's background
 * and names it in two root properties; the destructor undoes this. All of it goes over Qt's own X
 * connection. m_pixmap stays 0 when nothing could be published, and the destructor goes by that
 * too.
 */
#include "support/PublishedRootPicture.h"

#include "support/XcbCalls.h"

#include <algorithm>

namespace {

xcb_screen_t* defaultScreen(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

// A null pixmap deletes both properties instead of writing a zero id, so readers then find none at
// all.
void setRootProperties(xcb_connection_t* c, xcb_window_t root, const xcb_pixmap_t* pixmap) {
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        if (pixmap)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, xcbAtom(c, name), XCB_ATOM_PIXMAP,
                                32, 1, pixmap);
        else
            xcb_delete_property(c, root, xcbAtom(c, name));
    }
}

} // namespace

PublishedRootPicture::PublishedRootPicture(const QImage& picture) {
    xcb_connection_t* c = qtXcbConnection();
    if (!c)
        return;
    xcb_screen_t* screen = defaultScreen(c);
    // The strips below are 32-bit pixels sent at the root's depth, which fits a depth of 24.
    // Returning here leaves m_pixmap at 0.
    if (screen->root_depth != 24)
        return;
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    m_pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, m_pixmap, screen->root, uint16_t(pixels.width()),
                      uint16_t(pixels.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, m_pixmap, 0, nullptr);
    // One request carries at most the server's maximum length: send the rows in strips.
    const int rowBytes = pixels.width() * 4;
    // The maximum length counts units of 4 bytes, and 64 bytes are kept free for the request's own
    // header. With a maximum of 65535 units and a picture 1920 wide, (262140 - 64) / 7680 gives 34
    // rows a strip.
    const int rowsPerStrip =
        std::max(1, int((xcb_get_maximum_request_length(c) * 4 - 64) / rowBytes));
    for (int y = 0; y < pixels.height(); y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, pixels.height() - y);
        // The copy holds just these rows, and at 4 bytes a pixel they have no padding, so
        // sizeInBytes() is exactly the data sent.
        const QImage strip = pixels.copy(0, y, pixels.width(), rows);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_pixmap, gc, uint16_t(pixels.width()),
                      uint16_t(rows), 0, int16_t(y), 0, screen->root_depth,
                      uint32_t(strip.sizeInBytes()), strip.constBits());
    }
    xcb_free_gc(c, gc);
    const uint32_t background = m_pixmap;
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &background);
    // A new background pixmap shows only once the window is repainted; a width and height of 0
    // clear the whole root.
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    setRootProperties(c, screen->root, &m_pixmap);
    // The server has done all of it before the test goes on.
    xcbRoundTrip(c);
}

bool PublishedRootPicture::publishStaleId() {
    xcb_connection_t* c = qtXcbConnection();
    if (!c)
        return false;
    // The id is reserved on the client's side only: no pixmap is created under it.
    const xcb_pixmap_t gone = xcb_generate_id(c);
    setRootProperties(c, defaultScreen(c)->root, &gone);
    xcbRoundTrip(c);
    return true;
}

PublishedRootPicture::~PublishedRootPicture() {
    xcb_connection_t* c = m_pixmap ? qtXcbConnection() : nullptr;
    if (!c)
        return;
    xcb_screen_t* screen = defaultScreen(c);
    // The properties go before the pixmap is freed, so that they never name a pixmap already gone.
    setRootProperties(c, screen->root, nullptr);
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &none);
    xcb_free_pixmap(c, m_pixmap);
    xcbRoundTrip(c);
}
