// What the postage search reads and writes, without knowing any widget.
//
// The main window implements it on its controls; the command-line tool, the
// tests and the benchmarks implement it in memory (HeadlessHost).
#pragma once

#include "combination.h"
#include "currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace chooser {

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // The amount field's floating value, in dollars.
    virtual double PostageNeededValue() const = 0;
    // The stamp class: FCountry and the deductible box at the moment of reading.
    virtual QString Country() const = 0;
    virtual bool Deductible() const = 0;
    virtual bool Verbose() const = 0;

    // The solutions list.
    virtual void ClearSolutions() = 0;
    virtual int AddSolution(const QString& line) = 0; // returns the new line's index
    virtual void SelectSolution(int index) = 0;
    virtual void RepaintSolutions() = 0;

    // Asked before every statement of a search: true ends the search there
    // with SearchStopped, its lines so far kept (Esc or Stop in the window,
    // a signal or a closed pipe in the tool).
    virtual bool StopRequested() { return false; }

    // The day rate stamps (P, Forever...) are valued on; null for today.
    virtual QDate RateDay() const { return QDate(); }

    // The most stamps a combination may have; 0 for no limit.
    virtual int AtMost() const { return 0; }
    // Whether the kinds marked to be spent first come before fewer stamps.
    virtual bool SpendFirst() const { return false; }
};

// A host that keeps its inputs and its lines in memory.
class HeadlessHost : public SearchHost {
public:
    double postage = 0;
    QString country = QStringLiteral("Canada");
    bool deductible = false;
    bool verbose = false;
    QDate on;
    int atMost = 0;
    bool spendFirst = false;

    QStringList lines;
    int selected = -1;
    int repaints = 0;

    double PostageNeededValue() const override { return postage; }
    QString Country() const override { return country; }
    bool Deductible() const override { return deductible; }
    bool Verbose() const override { return verbose; }
    QDate RateDay() const override { return on; }
    int AtMost() const override { return atMost; }
    bool SpendFirst() const override { return spendFirst; }
    void ClearSolutions() override {
        lines.clear();
        selected = -1;
    }
    int AddSolution(const QString& line) override {
        lines << line;
        return int(lines.size()) - 1;
    }
    void SelectSolution(int index) override { selected = index; }
    void RepaintSolutions() override { ++repaints; }
};

} // namespace chooser
