// `search --numbered`: the search's result lines with the number that
// `use --line N` takes, counted as use counts them (the combinations listed,
// from 1), so that a line can be read off the screen and used.
#pragma once

#include "search_host.h"
#include "search_record.h"

#include <QString>
#include <optional>
#include <utility>

namespace cli {

// Stands between the search and the host that writes its lines: a result
// line gets its number, a trace line and "(need more stamps)" none. Which a
// line is, the search's record says once the line is selected, which the
// search does right after adding it; until then the line is held.
class NumberedLines : public chooser::SearchHost {
public:
    NumberedLines(chooser::SearchHost& out, const chooser::SearchRecord& record)
        : m_out(out), m_record(record) {}

    double PostageNeededValue() const override { return m_out.PostageNeededValue(); }
    QString Country() const override { return m_out.Country(); }
    bool Deductible() const override { return m_out.Deductible(); }
    bool Verbose() const override { return m_out.Verbose(); }
    QDate RateDay() const override { return m_out.RateDay(); }
    int AtMost() const override { return m_out.AtMost(); }
    bool SpendFirst() const override { return m_out.SpendFirst(); }
    void ClearSolutions() override;
    int AddSolution(const QString& line) override;
    void SelectSolution(int index) override;
    void RepaintSolutions() override { m_out.RepaintSolutions(); }
    bool StopRequested() override { return m_out.StopRequested(); }
    // Writes a line still held (the search ended, or stopped, after it).
    void flush();

    // "[2] 1 stamp totalling $1.00: 1 x $1.00".
    static QString numbered(int number, const QString& line);

private:
    chooser::SearchHost& m_out;
    const chooser::SearchRecord& m_record;
    std::optional<std::pair<int, QString>> m_held;
    int m_count = 0;
    int m_listed = 0;
};

} // namespace cli
