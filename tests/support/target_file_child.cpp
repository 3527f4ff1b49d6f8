// A program that is ended while it writes a download's file: it opens the target file of the
// path it is given, writes part of a body (and syncs it, if the second argument is "synced"),
// says how far it came ("writing" or "synced") and waits to be killed.
#include "platform/TargetFile.h"

#include <cstdio>
#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool synced = arguments.value(2) == QStringLiteral("synced");
    TargetFile file(arguments.value(1));
    if (!file.open().get() || file.device().write("part of a picture") < 0 ||
        (synced && !file.sync().get()))
        return 1;
    std::puts(synced ? "synced" : "writing");
    std::fflush(stdout);
    QThread::sleep(60);
    return 2;
}
