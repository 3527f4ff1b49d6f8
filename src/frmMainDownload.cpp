// The download behind the two "..." buttons, its progress in the caption, and the saving step.
#include "frmMain.h"

#include "Application.h"
#include "DescriptionList.h"
#include "gui/Dialogs.h"
#include "libraries/Quillet/FileDialog.h"
#include "libraries/Quillet/HTTPRequest.h"
#include "libraries/Quillet/StdDialogs.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSaveFile>
#include <QScopeGuard>

namespace {

const QString SaveFailedText = QStringLiteral("Не удалось сохранить скаченный файл.");

// No progress for this long, in milliseconds, ends the transfer as failed; it also bounds the
// connection.
constexpr int RequestTimeout = 30000;

} // namespace

void frmMain::cmdDownloadSource_Click() {
    DownloadFile(txtSourceURL->text());
}

void frmMain::cmdDownloadDirect_Click() {
    DownloadFile(txtDirectURL->text());
}

void frmMain::DownloadFile(QString URL) {
    if (URL.isEmpty())
        return;

    QString chosenPath;
    {
        FileDialog dialog;
        dialog.SetFileName(tsGetFileName(URL));
        dialog.SetFilter(QStringLiteral("Все файлы|*.*"));
        dialog.SetOwnerWindow(this);
        if (!dialog.ShowSaveDialog())
            return;
        chosenPath = dialog.FileName();
    }

    // The body goes straight from the network into a file beside the target, which replaces the
    // target only once the transfer is good; what cannot be saved is not downloaded at all.
    QSaveFile file(chosenPath);
    if (!file.open(QIODevice::WriteOnly)) {
        StdDialogs::ReportError(this, file.errorString(), SaveFailedText);
        return;
    }

    HTTPRequest request;
    {
        SetBusy(true);
        const auto idle = qScopeGuard([this] { SetBusy(false); });
        QString scheme, serverName, objectPath;
        int port = 0;
        // A URL that cannot be taken apart shows as the failed transfer, with the reason why.
        request.SplitURL(URL, scheme, serverName, port, objectPath);
        request.SendRequest(serverName, port, QStringLiteral("GET"), objectPath,
                            QStringLiteral("HTTP/1.1"), RequestTimeout,
                            HTTPRequest::BuildUserAgent(*QCoreApplication::instance()), this,
                            &file);
    }

    if (request.Failed()) {
        file.cancelWriting();
        StdDialogs::ReportRequestError(this, request, QStringLiteral("Не удалось скачать файл."));
        return;
    }
    SaveDownloadedFile(file, URL);
}

void frmMain::SaveDownloadedFile(QSaveFile& file, const QString& URL) {
    const QString path = file.fileName();
    if (!file.commit()) {
        StdDialogs::ReportError(this, file.errorString(), SaveFailedText);
        return;
    }
    Platform::instance().markDownloadOrigin(path, URL);
    DescriptionList::add(path, URL);
    const QString question =
        QStringLiteral("Файл успешно сохранён под именем \"%1\". Открыть?").arg(path);
    if (Dialogs::backend().message(this, Application::title(), question,
                                   DialogBackend::Icon::Question, DialogBackend::Buttons::OkCancel))
        Platform::instance().openDocument(path);
}

void frmMain::BlockReceived(QByteArrayView /*Block*/, qint64 ReceivedBytes, qint64 TotalBytes,
                            bool& Cancel) {
    const QString total = TotalBytes > 0 ? tsFormatLong(TotalBytes) : QStringLiteral("???");
    setWindowTitle(
        QStringLiteral("%1 [%2 / %3]").arg(RestingCaption, tsFormatLong(ReceivedBytes), total));
    QCoreApplication::processEvents();
    if (CancelRequested) {
        CancelRequested = false;
        Cancel = true;
    }
}

void frmMain::BlockSent(QByteArrayView /*Block*/, qint64 /*SentBytes*/, qint64 /*TotalBytes*/,
                        bool& /*Cancel*/) {
    QCoreApplication::processEvents();
}
