/*
 * Turns the ways a download can fail into text for the user: a plain sentence, then on a line of
 * its own the technical detail, if there is one. A libcurl code or an HTTP status picks the
 * sentence; libcurl's text, the device's error or the server's status line gives the detail.
 * CurlTransfer wraps these strings in its failures. Nothing here keeps state, so the calls may
 * come in any order.
 */
#include "libraries/Quillet/FailureReasons.h"

namespace {

// The status line is the server's to choose, up to libcurl's 100 KiB: a longer one than this is
// cut, so that the report stays a box that fits the screen.
constexpr qsizetype ShownStatusLineLength = 200;

QString shownStatusLine(const QString& line) {
    if (line.size() <= ShownStatusLineLength)
        return line;
    // A cut between the two halves of a surrogate pair would leave a broken character, so the cut
    // moves one unit back. A line of 300 units keeps its first 200, or 199 when the 200th is a
    // high surrogate, and then gets the ellipsis.
    const qsizetype end =
        ShownStatusLineLength - (line.at(ShownStatusLineLength - 1).isHighSurrogate() ? 1 : 0);
    return line.first(end) + u'…';
}

QString curlSentence(CURLcode code) {
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return FailureReasons::cancelled();
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Сервер с таким именем не найден.");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Прокси-сервер с таким именем не найден.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Не удаётся соединиться с сервером.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Сервер не ответил за отведённое время.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Сертификат сервера не прошёл проверку: соединению нельзя доверять.");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Не удаётся прочитать сертификаты, по которым проверяется сервер.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Не удаётся установить защищённое соединение с сервером.");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Файл получен не полностью: передача оборвалась.");
    case CURLE_RECV_ERROR:
        return QStringLiteral("Соединение с сервером оборвалось.");
    case CURLE_SEND_ERROR:
        return QStringLiteral("Не удаётся отправить запрос серверу.");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Сервер закрыл соединение, ничего не ответив.");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("Сервер ответил не по протоколу HTTP.");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Слишком много перенаправлений.");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("Скачиваются только адреса http и https.");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("URL не удаётся разобрать.");
    case CURLE_OUT_OF_MEMORY:
        return FailureReasons::outOfMemory();
    // CurlTransfer::onBody also ends a transfer with this code when it refuses the body, but
    // CurlTransfer::outcome returns the stored refusal first, so this sentence does not hide it.
    case CURLE_WRITE_ERROR:
        return QStringLiteral("Не удаётся записать полученные данные.");
    // Codes without a sentence of their own still get one; libcurl's text, added by ofCurl, then
    // tells them apart.
    default:
        return QStringLiteral("Сбой при передаче данных.");
    }
}

// The single codes must be tested before the ranges that contain them: 404 gets its own sentence,
// while 418 falls through to the one for 400 to 499. A status outside every test, such as 0 when
// no answer came, gets the last sentence.
QString statusSentence(long status) {
    if (status == 204 || status == 205)
        return QStringLiteral("Сервер ответил, что содержимого нет, и файла не отдал.");
    if (status == 206)
        return QStringLiteral("Сервер прислал только часть файла, а не весь файл.");
    if (status == 304)
        return QStringLiteral("Сервер ответил, что файл не изменился, и файла не отдал.");
    if (status == 404 || status == 410)
        return QStringLiteral("На сервере нет такого файла.");
    if (status == 401 || status == 407)
        return QStringLiteral("Сервер требует имя пользователя и пароль.");
    if (status == 403)
        return QStringLiteral("Сервер не разрешает скачать этот файл.");
    if (status == 429)
        return QStringLiteral("Сервер отклонил запрос: запросов слишком много.");
    if (status == 503)
        return QStringLiteral("Сервер временно недоступен.");
    if (status >= 500 && status <= 599)
        return QStringLiteral("На сервере произошла ошибка.");
    if (status >= 400 && status <= 499)
        return QStringLiteral("Сервер отклонил запрос.");
    // CurlTransfer has libcurl follow redirects, so a 3xx is the final answer only when it named
    // no place to go.
    if (status >= 300 && status <= 399)
        return QStringLiteral("Сервер перенаправил запрос, не указав куда.");
    return QStringLiteral("Сервер не отдал файл.");
}

} // namespace

// Without details the sentence stands alone, with no empty line after it.
QString FailureReasons::withDetails(const QString& sentence, const QString& details) {
    return details.isEmpty() ? sentence : sentence + u'\n' + details;
}

QString FailureReasons::cancelled() {
    return QStringLiteral("Скачивание отменено.");
}

QString FailureReasons::outOfMemory() {
    return QStringLiteral("Не хватило памяти.");
}

// Shares its sentence with libcurl's write error, so both read alike to the user.
QString FailureReasons::notWritten(const QString& deviceError) {
    return withDetails(curlSentence(CURLE_WRITE_ERROR), deviceError);
}

QString FailureReasons::unparsableUrl(const QString& curlText) {
    return withDetails(curlSentence(CURLE_URL_MALFORMAT), curlText);
}

QString FailureReasons::ofCurl(CURLcode code, const QString& curlText) {
    return withDetails(curlSentence(code), curlText);
}

QString FailureReasons::ofStatus(long status, const QString& statusLine) {
    // Without a status line the bare number stands in, so the code is still reported.
    return withDetails(statusSentence(status), statusLine.isEmpty() ? QString::number(status)
                                                                    : shownStatusLine(statusLine));
}
