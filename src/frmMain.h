#pragma once

#include "Download.h"
#include "libraries/Quillet/IHTTPRequestCallback.h"

#include <array>
#include <memory>
#include <QByteArrayView>
#include <QWidget>

namespace CurlLibrary {
class AheadLoad;
}

class DesktopBackdrop;
class QLabel;
class QLineEdit;
class DragData;
class QMimeData;
class QPushButton;

// The program's one window: the newsletter link above, its direct link below, a "..." button
// beside each to download it. It is told of a running download's progress.
class frmMain : public QWidget, public IHTTPRequestCallback {
    Q_OBJECT
    // Whether the window, both labels and txtSourceURL take drops.
    Q_PROPERTY(bool DragEnabled READ DragEnabled WRITE setDragEnabled)
public:
    frmMain();
    ~frmMain() override;

    bool DragEnabled() const;
    void setDragEnabled(bool vData);

    // The controls, in tab order (the labels take no focus).
    std::array<QLabel*, 2> lblTag{};
    QLineEdit* txtSourceURL = nullptr;
    QPushButton* cmdDownloadSource = nullptr;
    QLineEdit* txtDirectURL = nullptr;
    QPushButton* cmdDownloadDirect = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend struct frmMainTestAccess;

    // The caption at rest, and the start of the download's progress caption.
    static const QString RestingCaption;

    void createControls();
    void Form_Load();
    void Form_Paint(const QRect& area);
    void Form_KeyDown(qint16 KeyCode, qint16 Shift);
    void Form_QueryUnload(bool& Cancel, qint16 UnloadMode);
    void txtSourceURL_GotFocus();
    void txtDirectURL_GotFocus();
    void txtSourceURL_KeyDown(qint16 KeyCode, qint16 Shift);
    // The upper box has the focus with its whole text selected.
    void focusSourceURL();
    // Tells that a text of `length` characters, pasted or dropped, is too long for a box.
    static void refuseLongText(qsizetype length);

    // Drag and drop; ControlDragDrop hands the labels' and txtSourceURL's events to the window.
    class ControlDragDrop;
    void setUpDragAndDrop();
    bool isBackground(const QPointF& position) const;
    QRect dragAnswerPlace(const QPointF& position) const;
    void HandleURLDrop(const QMimeData& Data, Qt::DropAction& Effect);
    void StartURLDrag();
    void Form_OLEStartDrag(DragData& Data, Qt::DropActions& AllowedEffects);
    void Form_OLEDragDrop(const QMimeData& Data, Qt::DropAction& Effect);
    void lblTag_OLEDragDrop(qint16 Index, const QMimeData& Data, Qt::DropAction& Effect);
    void txtSourceURL_OLEDragDrop(const QMimeData& Data, Qt::DropAction& Effect);
    void Form_MouseDown();
    void lblTag_MouseDown(qint16 Index);

    bool IsBusy() const;
    void SetBusy(bool busy);
    // Drops the Esc presses of a burst begun while busy that reach a window afterwards.
    class EscBurstDrop;
    EscBurstDrop* m_escBurstDrop = nullptr;
    void sessionEnding();

    // The download of either row's link into a file that the user picks, and the progress that
    // the download reports while it runs.
    void cmdDownloadSource_Click();
    void cmdDownloadDirect_Click();
    void DownloadFile(QString URL);
    void BlockReceived(QByteArrayView Block, qint64 ReceivedBytes, qint64 TotalBytes,
                       bool& Cancel) override;
    void BlockSent(QByteArrayView Block, qint64 SentBytes, qint64 TotalBytes,
                   bool& Cancel) override;
    // How long a download may go without progress before it fails.
    int m_silenceLimitMs = Download::SilenceLimitMs;
    // Readies what the first download would otherwise wait for, once the window is on the screen.
    void prepareFirstDownload();
    bool m_painted = false;
    std::unique_ptr<CurlLibrary::AheadLoad> m_curlAheadLoad;

    // The desktop's wallpaper, which shows through the window.
    DesktopBackdrop* m_desktopBackdrop = nullptr;

    // A download is in progress.
    bool Busy = false;
    // Esc was pressed during the download, and no progress report has passed it on yet.
    bool CancelRequested = false;
};
