// The tables a set-up creates, in words every engine knows: one description
// gives a driver its "create table" text, a refused value's message what the
// column accepts, and the editable result set the kind of each column.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace platform {

// A column of a table that the set-up creates, in words every engine knows.
struct Column {
    enum class Type {
        RowKey,        // the row's own key, numbered by the engine
        Text,          // text of any length
        VarChar,       // text of at most `length` characters
        Boolean,       // true or false, nothing else
        Money,         // four decimals exactly (NUMERIC(19,4))
        Integer,       // a whole number
        StrictInteger, // a whole number of 32 bits, never a text or a fraction
    };
    Column(QString name, Type type, int length = 0)
        : name(std::move(name)), type(type), length(length) {}
    Column& required() {
        notNull = true;
        return *this;
    }
    Column& aboveZero() {
        positive = true;
        return *this;
    }
    Column& atLeastZero() {
        nonNegative = true;
        return *this;
    }
    Column& byDefault(QVariant value) {
        defaultValue = std::move(value);
        return *this;
    }

    // What the column accepts, in words that follow "<name> must be ".
    QString accepts() const;

    QString name;
    Type type;
    int length;
    bool notNull = false;
    bool positive = false;    // Money above 0
    bool nonNegative = false; // StrictInteger from 0
    QVariant defaultValue;    // a constant of the program's, never a user's text
};

// The columns of a table as its set-up made them: what a refused value's
// message says the column accepts.
struct TableColumns {
    QString table;
    QList<Column> columns;
};

} // namespace platform
