// The database client's alias configuration.
//
// An alias names an engine and where its database is. The definitions live in
// "ombrix/aliases.ini" under the XDG configuration directories, the user's
// first, then the system's; one INI section per alias:
//
//   [Household]
//   engine=sqlite
//   database=/home/someone/.local/share/ombrix/household.sqlite
//
//   [Shared]
//   engine=postgresql
//   host=stamps.home.arpa
//   dbname=household
//   user=anna
//
// A server's alias holds its connection settings, which its engine's driver
// checks (postgresql_conninfo.h): a password never belongs in this file.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct AliasDefinition {
    QString name;
    QString engine;                  // the engine's name (see Engine)
    QString database;                // the file, for an engine whose database is one
    QMap<QString, QString> settings; // every other key of the section, by lower-case name
};

namespace AliasConfig {

// The user's alias file, where definitions are written.
QString userFile();
// Every alias file in lookup order (user first); only those that exist.
QStringList searchFiles();

std::optional<AliasDefinition> find(const QString& name);
// The definition of `name` in one file only.
std::optional<AliasDefinition> findIn(const QString& name, const QString& file);

// Writes (or replaces) the definition in the user's file, creating its folder.
// Throws Error when the file cannot be written. The settings are written as
// given: defineAlias (engine.h) has the engine check them first.
void write(const AliasDefinition& alias, const QString& file = userFile());

} // namespace AliasConfig

} // namespace platform
