// The letter dialog: the user states a letter (where it goes, its weight and
// unit, its size) and reads its postage on a day by the household's rates,
// with the rates it used and their dates, or the reason none applies.
//
// The window opens it from its Letter button and, on OK, puts the price into
// "postage needed" (see showLetterPostage); the field stays the user's.
#pragma once

#include "postage_rates.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

namespace platform {
class Connection;
class SpinEdit;
} // namespace platform

namespace chooser {

// The rates the window prices letters by. A database made before rates were
// kept has no table of them; the window does not make one behind the user's
// back (that is a change to a shared database nobody asked for, and may not
// be allowed to the window's user) but reads the shipped rows, which are what
// the table would be filled with. Throws platform::Error as readRates does.
rates::RateTable windowRates(platform::Connection& connection);

// One rate row as the user reads it: "Letter to the USA, up to 30 g: $1.75,
// from 2025-01-13 until further notice".
QString rateText(const rates::RateRow& row);
// The letter's postage and the rates it took, or why there is none, then
// `age`: the day the rates are known on (see ratesAgeText).
QString postageText(const rates::Letter& letter, const rates::Postage& postage,
                    const QString& age = QString());

class LetterDialog : public QDialog {
    Q_OBJECT
public:
    // A letter posted in `postingCountry` (the class's country), priced on `on`.
    LetterDialog(rates::RateTable rates, const QString& postingCountry, QDate on,
                 QWidget* parent = nullptr);

    // The letter as the controls state it, and its postage.
    rates::Letter letter() const;
    const rates::Postage& postage() const { return m_postage; }
    // "Canada rates as known on 2025-07-24", and what to do where that is long past.
    const QString& ratesAge() const { return m_age; }

    QComboBox* cbTo = nullptr;
    QDoubleSpinBox* spinWeight = nullptr;
    QComboBox* cbUnit = nullptr;
    QComboBox* cbSize = nullptr;
    QCheckBox* ckbxNonmachinable = nullptr; // shown for letters posted in the USA
    QCheckBox* ckbxBooklet = nullptr;       // shown for letters posted in Canada
    QLabel* lblPostage = nullptr;
    QDialogButtonBox* buttons = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void fitResult();

    rates::RateTable m_rates;
    QString m_from;
    QDate m_on;
    QString m_age;
    rates::Postage m_postage;
};

// Puts the letter's price into the amount field and says there which rates
// it is (as the field's tool tip and accessible description) until the
// field holds another amount.
void showLetterPostage(platform::SpinEdit* field, const rates::Letter& letter,
                       const rates::Postage& postage, const QString& age = QString());

} // namespace chooser
