// Nothing that holds a control character or names another scheme than http or https passes the
// check in front of the request; and of a URL that passes, what is written down holds none of the
// user information that libcurl sends, and is the URL as typed but for it.
#include "FuzzInput.h"
#include "libraries/Quillet/UrlCheck.h"
#include "support/UserInformation.h"

namespace {

bool holdsControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return true;
    }
    return false;
}

// The scheme as written: what stands before the first ":", once the blanks around the URL are
// gone.
QString writtenScheme(const QString& url) {
    const QString text = url.trimmed();
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? QString() : text.first(colon).toLower();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzText input = fuzzText(data, size);
    // Mostly the rest of an http or https link, so that the parser is passed and the checks
    // behind it are reached.
    static const QString starts[] = {QStringLiteral("http://"), QStringLiteral("HTTPS://"), {}, {}};
    const QString url = starts[input.choice & 3] + input.text;

    if (!UrlCheck::mayFetch(url))
        return 0;
    require(!holdsControlCharacter(url), "no control character passes", url, QString());
    const QString scheme = writtenScheme(url);
    require(scheme == QStringLiteral("http") || scheme == QStringLiteral("https"),
            "only http and https pass", url, scheme);

    const QString written = CurlUrl::withoutUserInformation(url);
    require(!holdsUserInformation(written), "no user information that libcurl reads is written",
            url, written);
    require(resourceOf(written) == resourceOf(url), "what is written names the same resource", url,
            written);
    // The typed text but for one piece that ends in its first "@", the end of the user
    // information.
    const qsizetype removed = url.size() - written.size();
    const qsizetype end = removed == 0 ? 0 : url.indexOf(u'@') + 1;
    const qsizetype start = end - removed;
    require(removed >= 0 && start >= 0 &&
                QStringView(url).first(start) == QStringView(written).first(start) &&
                QStringView(url).sliced(end) == QStringView(written).sliced(start),
            "all else is written as typed", url, written);
    return 0;
}
