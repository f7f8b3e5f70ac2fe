// Currency: the database's fixed-point money value.
//
// A signed 64-bit count of ten-thousandths of a dollar. Text is parsed and
// printed exactly, never through binary floating point.
//
// Error contract: parse() throws ConvertError for text that is not a decimal
// number with at most four decimal places, or that does not fit in 64 bits;
// tryParse() returns nullopt instead and says why in *why. fromDouble() gives
// the nearest ten-thousandth and nullopt for a value that is not finite or does
// not fit. No other member throws.
#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace platform {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }

    static Currency parse(QStringView text);
    static std::optional<Currency> tryParse(QStringView text, QString* why = nullptr);
    static std::optional<Currency> fromDouble(double value);

    constexpr std::int64_t raw() const { return m_raw; }

    // Shortest exact decimal form: "0.25", "-1.5", "3", "0.125".
    QString toString() const;
    // Exact, with at least `minDecimals` decimals (at most four): "0.10", "1.30", "0.125".
    QString toString(int minDecimals) const;
    // Always four decimals: "0.2500" (what a NUMERIC(19,4) column takes as text).
    QString toFixed4() const;
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }

    // Whole part of (value + 0.009) * 100, computed exactly; its low 32 bits.
    std::int32_t cents() const;

    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace platform
