#pragma once
// A picture set as the X root window's background and published in _XROOTPMAP_ID and
// ESETROOT_PMAP_ID, the way wallpaper setters do, for the lifetime of the object. Uses the test
// program's own X connection (QT_QPA_PLATFORM=xcb).

#include <QImage>

class PublishedRootPicture {
public:
    explicit PublishedRootPicture(const QImage& picture);
    ~PublishedRootPicture();
    PublishedRootPicture(const PublishedRootPicture&) = delete;
    PublishedRootPicture& operator=(const PublishedRootPicture&) = delete;

    bool isPublished() const { return m_pixmap != 0; }

    // Publishes the id of a pixmap that does not exist, as a setter that exited without keeping
    // its pixmap leaves behind; false without an X connection.
    static bool publishStaleId();

private:
    quint32 m_pixmap = 0;
};
