#pragma once
// The Save As dialog.

#include <QString>

class QWidget;

class FileDialog {
public:
    // Before ShowSaveDialog the name proposed; after a confirmed one the chosen full path.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    // Descriptions and patterns separated by vertical bars, "Pictures|*.jpg;*.png|All|*.*".
    void SetFilter(const QString& filter) { m_filter = filter; }
    void SetOwnerWindow(QWidget* owner) { m_owner = owner; }

    // True when the user confirmed a name (FileName then holds it), false on cancel. Throws
    // LibraryError for a filter whose descriptions and patterns do not pair up.
    bool ShowSaveDialog();

    // The filter in Qt's form, "Pictures (*.jpg *.png);;All (*.*)". The patterns stay as given:
    // whether "*.*" matches the names without a dot is the dialog's platform's rule.
    static QString qtFilter(const QString& filter);

private:
    QString m_fileName;
    QString m_filter;
    QWidget* m_owner = nullptr;
};
