// The search's lines as ombrix-cli writes them: each one to standard output
// as the search forms it, none kept, so that a verbose search of any length
// runs in the same memory; the stop that Ctrl+C, SIGTERM or a closed pipe
// asks for, at the search's next statement; and the end when memory runs out.
#pragma once

#include "search_host.h"

#include <QString>
#include <chrono>
#include <string>

namespace cli {

// SIGINT and SIGTERM ask a search to stop (a second one ends the tool at
// once); SIGPIPE is ignored, so that a closed pipe shows as a failed write.
// A signal the tool was started with ignored stays ignored.
void catchStopSignals();
// The signal that asked to stop, 0 while none has.
int stopSignal();

// Memory that runs out ends the tool at once with exit code 1 and a message
// on standard error, after the lines already formed: unwinding instead
// through library code that was half way through making an object may crash.
void endOnOutOfMemory();

// Writes whole lines to a file descriptor through a buffer: at once when it
// is a terminal, otherwise when the buffer fills or 100 ms after the last
// write, whichever comes first. A failed write is kept, not thrown: the
// search stops at its next statement.
class LineWriter {
public:
    explicit LineWriter(int fd);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    void write(const QString& line);
    // Writes what is buffered when 100 ms have passed since the last write.
    void flushIfDue();
    void flush();
    // The errno of the write that failed, 0 while none has.
    int error() const { return m_error; }

private:
    int m_fd;
    bool m_terminal;
    std::string m_buffer; // keeps its capacity when cleared
    std::chrono::steady_clock::time_point m_lastFlush;
    int m_error = 0;
};

// The search's host for `ombrix-cli search`: its inputs from the command
// line, its lines to the writer.
class StreamingHost : public chooser::SearchHost {
public:
    explicit StreamingHost(LineWriter& out) : m_out(out) {}

    double postage = 0;
    QString country;
    bool deductible = false;
    bool verbose = false;
    QDate on;
    int atMost = 0;
    bool spendFirst = false;

    double PostageNeededValue() const override { return postage; }
    QString Country() const override { return country; }
    bool Deductible() const override { return deductible; }
    bool Verbose() const override { return verbose; }
    QDate RateDay() const override { return on; }
    int AtMost() const override { return atMost; }
    bool SpendFirst() const override { return spendFirst; }
    void ClearSolutions() override { m_count = 0; }
    int AddSolution(const QString& line) override {
        m_out.write(line);
        return m_count++;
    }
    void SelectSolution(int) override {}
    void RepaintSolutions() override {}
    bool StopRequested() override {
        m_out.flushIfDue();
        return stopSignal() != 0 || m_out.error() != 0;
    }

private:
    LineWriter& m_out;
    int m_count = 0;
};

} // namespace cli
