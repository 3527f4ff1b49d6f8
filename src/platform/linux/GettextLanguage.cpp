/*
 * Sets $LANGUAGE on construction and restores or unsets it on destruction, so overlapping objects
 * must end in reverse order.
 */
#include "platform/linux/GettextLanguage.h"

#include <QtGlobal>

GettextLanguage::GettextLanguage(const QByteArray& language) {
    if (qEnvironmentVariableIsSet("LANGUAGE"))
        m_previous = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", language);
}

GettextLanguage::~GettextLanguage() {
    if (m_previous)
        qputenv("LANGUAGE", *m_previous);
    else
        qunsetenv("LANGUAGE");
}
