// A program that is ended while it writes a download's file: it opens the target file of the
// path it is given, writes part of a body, says "writing" and waits to be killed.
#include "platform/TargetFile.h"

#include <cstdio>
#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    TargetFile file(QCoreApplication::arguments().value(1));
    if (!file.open().get() || file.device().write("part of a picture") < 0)
        return 1;
    std::puts("writing");
    std::fflush(stdout);
    QThread::sleep(60);
    return 2;
}
