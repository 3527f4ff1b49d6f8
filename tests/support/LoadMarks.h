#pragma once
// What support/not_libcurl.cpp leaves of its loading, in a folder of the test's own: made before
// anything loads, when nothing else runs beside the test's thread yet, since it sets the
// environment.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <sstream>
#include <thread>

class LoadMarks {
public:
    LoadMarks() { qputenv("VEXMOR_TEST_LOAD_MARKS", QFile::encodeName(m_folder.path())); }

    bool isValid() const { return m_folder.isValid(); }
    // "begun" or "ended" has been marked.
    bool has(const char* name) const { return QFileInfo::exists(m_folder.filePath(name)); }
    // Whether the library was loaded on the calling thread.
    bool loadedOnThisThread() const {
        QFile begun(m_folder.filePath(QStringLiteral("begun")));
        std::ostringstream self;
        self << std::this_thread::get_id();
        return begun.open(QIODevice::ReadOnly) &&
               begun.readAll() == QByteArray::fromStdString(self.str());
    }

private:
    QTemporaryDir m_folder;
};
