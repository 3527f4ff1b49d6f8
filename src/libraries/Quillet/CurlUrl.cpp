#include "libraries/Quillet/CurlUrl.h"

#include "libraries/Quillet/CurlLibrary.h"

#include <initializer_list>
#include <optional>

namespace {

Failure<> reasonOf(const CurlLibrary::Functions& curl, CURLUcode code) {
    return failure(QString::fromUtf8(curl.url_strerror(code)));
}

// The part, or nothing where the URL has none.
std::optional<QString> presentPart(const CurlLibrary::Functions& curl, CURLU* handle,
                                   CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    const CURLUcode code = curl.url_get(handle, part, &text, flags);
    std::optional<QString> value;
    if (code == CURLUE_OK)
        value = QString::fromUtf8(text);
    curl.free(text);
    return value;
}

QString part(const CurlLibrary::Functions& curl, CURLU* handle, CURLUPart part,
             unsigned int flags = 0) {
    return presentPart(curl, handle, part, flags).value_or(QString());
}

QStringView withoutSurroundingBlanks(const QString& text) {
    QStringView view(text);
    while (view.startsWith(u' '))
        view = view.mid(1);
    while (view.endsWith(u' '))
        view.chop(1);
    return view;
}

} // namespace

Result<CurlUrl::Parsed> CurlUrl::parse(const QString& url) {
    const Result<const CurlLibrary::Functions*> loaded = CurlLibrary::load();
    if (!loaded)
        return failure(loaded.why());
    const CurlLibrary::Functions& curl = **loaded;
    const std::shared_ptr<CURLU> handle(curl.url(), curl.url_cleanup);
    if (!handle)
        return reasonOf(curl, CURLUE_OUT_OF_MEMORY);
    const QByteArray text = withoutSurroundingBlanks(url).toUtf8();
    const CURLUcode code = curl.url_set(handle.get(), CURLUPART_URL, text.constData(),
                                        CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK)
        return reasonOf(curl, code);
    // Parts the URL does not have (a host for file:, a query) come back empty.
    Parts parts;
    parts.scheme = part(curl, handle.get(), CURLUPART_SCHEME);
    parts.host = part(curl, handle.get(), CURLUPART_HOST);
    parts.port = part(curl, handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).toInt();
    parts.objectPath = part(curl, handle.get(), CURLUPART_PATH);
    if (const QString query = part(curl, handle.get(), CURLUPART_QUERY); !query.isEmpty())
        parts.objectPath += u'?' + query;
    return Parsed{handle, parts};
}

QString CurlUrl::withoutUserInformation(const QString& url) {
    const Result<Parsed> parsed = parse(url);
    if (!parsed)
        return url;
    const CurlLibrary::Functions& curl = **CurlLibrary::load();
    CURLU* handle = parsed->handle.get();
    const std::optional<QString> user = presentPart(curl, handle, CURLUPART_USER);
    const std::optional<QString> password = presentPart(curl, handle, CURLUPART_PASSWORD);
    const std::optional<QString> options = presentPart(curl, handle, CURLUPART_OPTIONS);
    if (!user && !password && !options)
        return url;
    // libcurl ends the user information at the URL's first "@": neither a scheme nor the slashes
    // after it hold one. Before it stand the user and, in either order, the password after ":"
    // and the options after ";".
    const qsizetype at = url.indexOf(u'@');
    const QString passwordText = password ? u':' + *password : QString();
    const QString optionsText = options ? u';' + *options : QString();
    const QString userText = user.value_or(QString());
    for (const QString& typed :
         {userText + passwordText + optionsText, userText + optionsText + passwordText}) {
        if (at >= typed.size() && QStringView(url).sliced(at - typed.size(), typed.size()) == typed)
            return QString(url).remove(at - typed.size(), typed.size() + 1);
    }
    // libcurl keeps the information as it was given: should it ever not, the URL in its own form
    // is written, which still holds none of it.
    for (const CURLUPart information : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS})
        curl.url_set(handle, information, nullptr, 0);
    return part(curl, handle, CURLUPART_URL);
}
