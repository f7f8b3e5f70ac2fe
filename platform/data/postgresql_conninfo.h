// libpq's connection settings as a PostgreSQL alias holds them.
//
// A PostgreSQL alias holds libpq connection settings (or just `service`). A
// password never belongs in the alias file: libpq takes it from its own
// mechanisms (~/.pgpass, a service file, PGPASSWORD), so a password given
// there is refused with a message that says so, and its value is never
// repeated.
#pragma once

#include <QMap>
#include <QString>

namespace platform {

namespace ConnInfo {

// What the refusal of a password says: where a password belongs instead.
extern const char* const kPasswordBelongsElsewhere;

// Parses libpq connection text: "key=value ..." pairs (a value may be quoted
// in single quotes; a backslash escapes the next character) or a
// postgresql:// URI (user@host:port/dbname?key=value, percent-encoded).
// The settings are then checked as by check(). Throws Error on text libpq
// would not read, naming the place but never a value.
QMap<QString, QString> parse(const QString& text);

// Accepts the settings a PostgreSQL alias may hold. Throws Error for a
// password (kPasswordBelongsElsewhere), for a key that is not a libpq
// connection setting, for a value that would carry another setting (";" or
// "=" in it, never repeated), for an sslmode or channel_binding libpq does not
// know, and for a port that is not a number.
void check(const QMap<QString, QString>& settings);

// Whether libpq reaches the server over TCP on another machine: a host (or
// hostaddr) that is neither a socket folder nor a loopback name or address,
// from the settings or, where they name none, from PGHOST / PGHOSTADDR. A
// service without a host leaves it to the service file: false.
bool reachesAnotherHost(const QMap<QString, QString>& settings);
// The settings as a session opens them: a server on another machine gets
// sslmode=require where nothing of the user's (the alias, PGSSLMODE, a
// service file) sets it, so that no password goes to a server that declines
// TLS. The alias may say verify-full (with sslrootcert) or disable itself.
QMap<QString, QString> withDefaults(const QMap<QString, QString>& settings);
// Whether the alias's own sslmode lets a password cross the network to
// another machine unprotected (disable, allow, prefer).
bool passwordMayGoUnprotected(const QMap<QString, QString>& settings);

// The settings as libpq key/value text, values quoted where they need it.
QString format(const QMap<QString, QString>& settings);

} // namespace ConnInfo

} // namespace platform
