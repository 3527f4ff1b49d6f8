// The download behind the two "..." buttons: the file name, the busy state with the progress in
// the caption, and what the user is told at the end.
#include "frmMain.h"

#include "Application.h"
#include "Dialogs.h"
#include "Download.h"
#include "gui/ProgressCaption.h"
#include "gui/WaitCursor.h"
#include "libraries/Quillet/CurlLibrary.h"
#include "libraries/Quillet/FileDialog.h"
#include "libraries/Quillet/StdDialogs.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "platform/Platform.h"

#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>

void frmMain::prepareFirstDownload() {
    // Loading libcurl and its libraries took 13-15 ms of the first download's click; the load
    // runs on a thread of its own while this one makes the wait cursor.
    m_curlAheadLoad = std::make_unique<CurlLibrary::AheadLoad>();
    readyWaitCursor(this);
}

void frmMain::cmdDownloadSource_Click() {
    DownloadFile(txtSourceURL->text());
}

void frmMain::cmdDownloadDirect_Click() {
    DownloadFile(txtDirectURL->text());
}

// By value: the download keeps its own copy of the URL, whatever a drop does to the boxes.
void frmMain::DownloadFile(QString URL) { // NOLINT(performance-unnecessary-value-param)
    if (URL.isEmpty())
        return;

    QString chosenPath;
    {
        FileDialog dialog;
        dialog.SetFileName(tsGetFileName(URL));
        dialog.SetFilter(QStringLiteral("Все файлы|") + ThisSystem::everyFilePattern());
        dialog.SetOwnerWindow(this);
        if (!dialog.ShowSaveDialog())
            return;
        // The file is named as the system will create it, in the list and in the question too.
        chosenPath = ThisSystem::createdFilePath(dialog.FileName());
    }

    // Whatever the end and whatever the user did meanwhile, the upper box is ready for the next
    // link once the report or the question is closed.
    const auto focusAfterwards = qScopeGuard([this] { focusSourceURL(); });
    const Result<QString, DownloadFailure> downloaded = [&] {
        SetBusy(true);
        const auto idle = qScopeGuard([this] { SetBusy(false); });
        return Download::run(URL, chosenPath, *this, m_silenceLimitMs);
    }();

    if (!downloaded) {
        const DownloadFailure& failure = downloaded.why();
        StdDialogs::ReportError(this, Application::title(), failure.reason,
                                failure.kind == DownloadFailure::Kind::Transfer
                                    ? QStringLiteral("Не удалось скачать файл.")
                                    : QStringLiteral("Не удалось сохранить скаченный файл."));
        return;
    }
    // Where the file is now, should its folder have been renamed meanwhile.
    const QString& savedPath = downloaded.value();
    if (Dialogs::question(this, QStringLiteral("Файл успешно сохранён под именем \"%1\". Открыть?")
                                    .arg(QDir::toNativeSeparators(savedPath))))
        Platform::instance().openDocument(savedPath, nullptr);
}

// The request lets the window's events through itself (see IHTTPRequestCallback.h): the new
// caption is drawn, and an Esc reaches Form_KeyDown, at its next pump, right before it asks again.
void frmMain::BlockReceived(QByteArrayView Block, qint64 ReceivedBytes, qint64 TotalBytes,
                            bool& Cancel) {
    // An empty block comes while nothing arrives: it only asks for a cancel, and the counts it
    // brings have been shown.
    if (!Block.isEmpty()) {
        const QString total = TotalBytes > 0 ? tsFormatLong(TotalBytes) : QStringLiteral("???");
        setWindowTitle(QStringLiteral("%1 [%2 / %3]")
                           .arg(progressCaptionStart(*this, RestingCaption),
                                tsFormatLong(ReceivedBytes), total));
        if (TotalBytes > 0)
            Platform::instance().showTaskbarProgress(static_cast<double>(ReceivedBytes) /
                                                     static_cast<double>(TotalBytes));
    }
    if (CancelRequested) {
        CancelRequested = false;
        Cancel = true;
    }
}

// Nothing of the request going out is shown, and an Esc meanwhile is passed on by the next
// received block or ask.
void frmMain::BlockSent(QByteArrayView /*Block*/, qint64 /*SentBytes*/, qint64 /*TotalBytes*/,
                        bool& /*Cancel*/) {}
