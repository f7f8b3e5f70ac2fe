// Engine: what the set-up and the help ask of a database engine before any
// session is open: how an alias names a database of it, in words, and what
// the set-up may do with one. Each engine's driver file defines its own; the
// registry (engine.cpp) is the one place that knows them by name.
//
// Error contract: alias() and checkAlias() throw Error naming the place, never
// a value; of() throws DatabaseError for an engine no driver knows.
#pragma once

#include "aliases.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

class Driver;

class Engine {
public:
    virtual ~Engine() = default;

    // The engine's name in an alias file, and the tool's option that names it.
    virtual QString name() const = 0;
    // The engine an alias names; an alias that names none is the embedded one's.
    static const Engine& of(const AliasDefinition& alias);
    // The engine of that name, or null.
    static const Engine* find(const QString& name);
    // The engine whose database is a file of its own (the embedded one).
    static const Engine& embedded();

    // A driver for one session (see Driver).
    virtual std::unique_ptr<Driver> makeDriver() const = 0;

    // An alias of this engine for what the user gave: a database file, or
    // connection settings as text.
    virtual AliasDefinition alias(const QString& aliasName, const QString& target) const = 0;
    // Refuses settings an alias of this engine may not hold.
    virtual void checkAlias(const AliasDefinition& alias) const { static_cast<void>(alias); }
    // Where the alias's database is, in words ("the ... file ...").
    virtual QString where(const AliasDefinition& alias) const = 0;
    // What to warn of once, when the alias is defined; empty for nothing.
    virtual QString warning(const AliasDefinition& alias) const {
        static_cast<void>(alias);
        return {};
    }

    // Whether the database is a file that the set-up makes, and may replace.
    virtual bool keepsFile() const { return false; }
    // Whether the file is a database of this engine (by its own header).
    virtual bool isDatabaseFile(const QString& path) const {
        static_cast<void>(path);
        return false;
    }
    // What the engine keeps beside a database file, as suffixes of its name.
    virtual QStringList companionSuffixes() const { return {}; }

protected:
    Engine() = default;
};

// Writes the alias into the alias file (see AliasConfig::write) once its
// engine has checked what it holds: a password, say, is never written.
void defineAlias(const AliasDefinition& alias, const QString& file = AliasConfig::userFile());

namespace detail {
const Engine& sqliteEngine();
const Engine& postgresqlEngine();
} // namespace detail

} // namespace platform
