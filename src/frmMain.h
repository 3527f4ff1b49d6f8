#pragma once

#include <array>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The program's one window: the newsletter link above, its direct link below, a "..." button
// beside each to download it.
class frmMain : public QWidget {
    Q_OBJECT
public:
    frmMain();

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

private:
    friend struct frmMainTestAccess;

    void createControls();
    void Form_Load();
    void Form_Paint(const QRect& area);
    void Form_KeyDown(qint16 KeyCode, qint16 Shift);
    void Form_QueryUnload(bool& Cancel, qint16 UnloadMode);
    void txtSourceURL_GotFocus();
    void txtDirectURL_GotFocus();
    void txtSourceURL_KeyDown(qint16 KeyCode, qint16 Shift);

    bool IsBusy() const;
    void SetBusy(bool busy);

    // A download is in progress.
    bool Busy = false;
    // Esc was pressed during the download, and no progress report has passed it on yet.
    bool CancelRequested = false;
};
