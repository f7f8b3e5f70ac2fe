#include "tool_output.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace cli {

namespace {

int g_outError = 0;

} // namespace

void err(const QString& text) {
    std::fflush(stdout);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

bool writeOut(const char* data, std::size_t size) {
    errno = 0;
    if (std::fwrite(data, 1, size, stdout) == size)
        return true;
    if (g_outError == 0)
        g_outError = errno != 0 ? errno : EIO;
    return false;
}

void out(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    writeOut(bytes.constData(), std::size_t(bytes.size()));
}

int outputError() {
    return g_outError;
}

QString outputFailure() {
    return QCoreApplication::translate("ombrix-cli", "cannot write the standard output: %1")
        .arg(QString::fromLocal8Bit(std::strerror(g_outError)));
}

int withOutputWritten(int code) {
    errno = 0;
    if (std::fflush(stdout) != 0 && g_outError == 0)
        g_outError = errno != 0 ? errno : EIO;
    if (g_outError == 0 || g_outError == EPIPE)
        return code;
    err(QCoreApplication::translate("ombrix-cli", "ombrix-cli: %1\n").arg(outputFailure()));
    return 1;
}

qint64 StandardOutput::writeData(const char* data, qint64 len) {
    if (writeOut(data, std::size_t(len)))
        return len;
    setErrorString(QString::fromLocal8Bit(std::strerror(g_outError)));
    return -1;
}

bool toTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace cli
