#include "platform/linux/X11RootBackground.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace X11RootBackground {

namespace {

// Replies of xcb are malloc'd.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;
// Takes the reply and drops its error: an error left unclaimed would reach the toolkit's event
// queue as a warning.
template <typename Reply, typename Cookie>
ReplyPtr<Reply> reply(xcb_connection_t* connection, Cookie cookie,
                      Reply* (*take)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    xcb_generic_error_t* error = nullptr;
    Reply* result = take(connection, cookie, &error);
    std::free(error);
    return ReplyPtr<Reply>(result, &std::free);
}

xcb_screen_t* screenOf(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem; --number, xcb_screen_next(&it)) {
        if (number == 0)
            return it.data;
    }
    return nullptr;
}

const xcb_visualtype_t* trueColourVisual(const xcb_screen_t* screen, uint8_t depth) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != depth)
            continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return visuals.data;
        }
    }
    return nullptr;
}

uint8_t bitsPerPixel(xcb_connection_t* connection, uint8_t depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(xcb_get_setup(connection)); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
}

// The pixmap named by a root window property, or none.
xcb_pixmap_t publishedPixmap(xcb_connection_t* connection, xcb_window_t root, const char* name) {
    const auto atom =
        reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name),
              xcb_intern_atom_reply);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return XCB_NONE;
    const auto property =
        reply(connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_PIXMAP, 0, 1),
              xcb_get_property_reply);
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
        return XCB_NONE;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
}

QImage readPixmap(xcb_connection_t* connection, const xcb_screen_t* screen, xcb_pixmap_t pixmap) {
    // A setter that has exited without keeping its pixmap leaves a stale id: its geometry fails.
    const auto geometry =
        reply(connection, xcb_get_geometry(connection, pixmap), xcb_get_geometry_reply);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return {};
    // The root shows its background from its top-left corner: of a pixmap larger than the root
    // (which may have been resized since the connection was made) the rest never shows, and
    // reading it all could take gigabytes.
    const auto root =
        reply(connection, xcb_get_geometry(connection, screen->root), xcb_get_geometry_reply);
    if (!root)
        return {};
    const uint16_t width = std::min(geometry->width, root->width);
    const uint16_t height = std::min(geometry->height, root->height);
    const xcb_visualtype_t* visual = trueColourVisual(screen, geometry->depth);
    // 24- and 32-bit pixels in the machine's own byte order are what QImage reads as they are.
    const bool machineOrder = (xcb_get_setup(connection)->image_byte_order ==
                               XCB_IMAGE_ORDER_LSB_FIRST) == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    if (!visual || bitsPerPixel(connection, geometry->depth) != 32 || !machineOrder)
        return {};
    const bool rgb =
        visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
    const bool bgr =
        visual->red_mask == 0xff && visual->green_mask == 0xff00 && visual->blue_mask == 0xff0000;
    if (!rgb && !bgr)
        return {};

    const auto image = reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, width, height, ~0u),
        xcb_get_image_reply);
    if (!image)
        return {};
    const int stride = xcb_get_image_data_length(image.get()) / height;
    if (stride < width * 4)
        return {};
    const QImage view(xcb_get_image_data(image.get()), width, height, stride, QImage::Format_RGB32);
    return rgb ? view.copy() : view.rgbSwapped();
}

} // namespace

QImage read(xcb_connection_t* connection, int screenNumber) {
    const xcb_screen_t* screen = connection ? screenOf(connection, screenNumber) : nullptr;
    if (!screen)
        return {};
    // Setters publish under either name, most under both; the first that still holds a pixmap
    // is the picture on show.
    for (const char* name : PictureProperties) {
        const xcb_pixmap_t pixmap = publishedPixmap(connection, screen->root, name);
        if (pixmap == XCB_NONE)
            continue;
        QImage picture = readPixmap(connection, screen, pixmap);
        if (!picture.isNull())
            return picture;
    }
    return {};
}

int displayScreen() {
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screenNumber))
        screenNumber = 0;
    std::free(host);
    return screenNumber;
}

} // namespace X11RootBackground
