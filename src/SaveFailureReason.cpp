/*
 * Builds the Russian sentence for a failed save along one of two routes. When the path itself is
 * at fault, because of what stands there or where its link leads, the sentence names the path and
 * says what it is. Any other kind gets a fixed sentence, joined with the system's text.
 */
#include "SaveFailureReason.h"

#include "libraries/Quillet/FailureReasons.h"

#include <QDir>

namespace {

using Kind = SaveFailure::Kind;

// What stands at the path, as the thing itself and as what a link leads to; empty for the
// system's failures.
struct Entry {
    QString itself;
    QString linkedTo;
};

// Two forms are needed because Russian changes the case after "ссылка на": "папка" becomes
// "папку". The empty entry of the default branch tells the caller that the kind is not about what
// stands at the path, so a new kind of entry needs its own case here.
Entry entryOf(Kind kind) {
    switch (kind) {
    case Kind::Folder:
        return {QStringLiteral("папка"), QStringLiteral("папку")};
    case Kind::Fifo:
        return {QStringLiteral("именованный канал (FIFO)"),
                QStringLiteral("именованный канал (FIFO)")};
    case Kind::Device:
        return {QStringLiteral("устройство"), QStringLiteral("устройство")};
    case Kind::Socket:
        return {QStringLiteral("сокет"), QStringLiteral("сокет")};
    case Kind::Special:
        return {QStringLiteral("особый файл"), QStringLiteral("особый файл")};
    default:
        return {};
    }
}

QString systemSentence(Kind kind) {
    switch (kind) {
    case Kind::NoSpace:
        return QStringLiteral("На диске не хватает места.");
    case Kind::Quota:
        return QStringLiteral("Исчерпана квота на диске.");
    case Kind::Permission:
        return QStringLiteral("Нет прав на запись в эту папку или этот файл.");
    case Kind::ReadOnlyFileSystem:
        return QStringLiteral("Диск доступен только для чтения.");
    case Kind::NameTooLong:
        return QStringLiteral("Слишком длинное имя файла или путь.");
    case Kind::InputOutput:
        return QStringLiteral("Ошибка ввода-вывода: диск не смог записать данные.");
    case Kind::NotFound:
        return QStringLiteral("Папка для сохранения не найдена.");
    case Kind::InUse:
        return QStringLiteral("Файл открыт в другой программе, и она не даёт его заменить. "
                              "Закройте его там и попробуйте снова.");
    default:
        return QStringLiteral("Система не дала сохранить файл.");
    }
}

} // namespace

QString SaveFailureReason::of(const SaveFailure& failure, const QString& path) {
    const auto refusal = [&path](const QString& what) {
        // Both values go into one arg call, so a "%2" inside the user's path stays as it is
        // instead of being taken for the second placeholder.
        return QStringLiteral("«%1» — это %2, и такой путь не заменяется скачанным файлом.")
            .arg(QDir::toNativeSeparators(path), what);
    };
    // Tested on its own because entryOf has no entry for it; further down it would get the general
    // sentence.
    if (failure.kind == Kind::DanglingLink)
        return refusal(QStringLiteral("ссылка на несуществующий файл"));
    // A folder reached through a link reads "ссылка на папку, а не на обычный файл", and one
    // standing at the path itself "папка, а не обычный файл".
    if (const Entry entry = entryOf(failure.kind); !entry.itself.isEmpty())
        return refusal(
            failure.throughLink
                ? QStringLiteral("ссылка на %1, а не на обычный файл").arg(entry.linkedTo)
                : QStringLiteral("%1, а не обычный файл").arg(entry.itself));
    return FailureReasons::withDetails(systemSentence(failure.kind), failure.systemText);
}
