// What the tool prints: standard output checked as a file it writes is, and
// standard error.
#pragma once

#include <QIODevice>
#include <QString>
#include <cstddef>

namespace cli {

void err(const QString& text);
bool writeOut(const char* data, std::size_t size);
void out(const QString& text);
// The errno of the first write to standard output that failed, 0 while none has.
int outputError();
QString outputFailure();
// A command's exit code once what it printed has reached standard output;
// a reader that went away (a closed pipe) wanted no more and is no failure.
int withOutputWritten(int code);

// Standard output as a device, for what streams a file's content.
class StandardOutput : public QIODevice {
public:
    StandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;
};

// Whether standard output is a terminal: control characters in notes and
// comments are shown there as \x1b, never sent raw.
bool toTerminal();

} // namespace cli
