// libpq's connection-string grammar, and what an alias may hold of it.
#include "postgresql_conninfo.h"

#include "error.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <vector>

namespace platform::ConnInfo {

const char* const kPasswordBelongsElsewhere =
    "a password does not belong in the alias: put it in ~/.pgpass (or the file named by "
    "PGPASSFILE), in a service file, or in the PGPASSWORD environment variable, where libpq "
    "finds it";

namespace {

// libpq's connection settings that an alias may carry; none of them is a secret.
const QStringList kKnownKeys = {QStringLiteral("host"),
                                QStringLiteral("hostaddr"),
                                QStringLiteral("port"),
                                QStringLiteral("dbname"),
                                QStringLiteral("user"),
                                QStringLiteral("service"),
                                QStringLiteral("passfile"),
                                QStringLiteral("connect_timeout"),
                                QStringLiteral("sslmode"),
                                QStringLiteral("channel_binding"),
                                QStringLiteral("sslrootcert"),
                                QStringLiteral("sslcert"),
                                QStringLiteral("sslkey"),
                                QStringLiteral("sslcrl"),
                                QStringLiteral("application_name"),
                                QStringLiteral("target_session_attrs")};

bool isSecret(const QString& key) {
    return key == u"password" || key == u"sslpassword";
}

Error refusal() {
    return Error(QString::fromLatin1(kPasswordBelongsElsewhere));
}

void put(QMap<QString, QString>& settings, const QString& key, const QString& value) {
    // A password refuses before anything else is said about the text.
    if (isSecret(key))
        throw refusal();
    settings.insert(key, value);
}

QMap<QString, QString> parseKeyValues(const QString& text) {
    QMap<QString, QString> settings;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSpace = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        while (i < n && !text[i].isSpace() && text[i] != u'=')
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        skipSpace();
        if (i >= n || text[i] != u'=')
            throw Error(QCoreApplication::translate(
                            "platform", "missing \"=\" after \"%1\" in the connection settings")
                            .arg(key));
        ++i;
        skipSpace();
        QString value;
        if (i < n && text[i] == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'\\' && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == u'\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed) {
                if (isSecret(key))
                    throw refusal();
                throw Error(QCoreApplication::translate("platform",
                                                        "the quoted value of \"%1\" is not closed")
                                .arg(key));
            }
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == u'\\' && i + 1 < n)
                    ++i;
                value += text[i++];
            }
        }
        put(settings, key, value);
    }
    return settings;
}

// Percent-decoding as libpq does it: "%" must be followed by two hex digits.
QString percentDecoded(const QString& part, const char* where) {
    const QByteArray bytes = part.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%')
            continue;
        if (i + 2 >= bytes.size() || !std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(bytes[i + 2])))
            throw Error(QCoreApplication::translate("platform",
                                                    "invalid percent-encoding in the %1 of the URI")
                            .arg(QCoreApplication::translate("platform", where)));
        i += 2;
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// Where the authority ends: at the first "/" that is not inside an IPv6
// bracket (-1 when there is none).
qsizetype authorityEnd(const QString& rest) {
    for (qsizetype i = 0, depth = 0; i < rest.size(); ++i) {
        if (rest[i] == u'[')
            ++depth;
        else if (rest[i] == u']')
            --depth;
        else if (rest[i] == u'/' && depth == 0)
            return i;
    }
    return -1;
}

// "host[:port],..." with IPv6 addresses in brackets, into host and port.
void readHosts(const QString& list, QMap<QString, QString>& settings) {
    QStringList hosts, ports;
    bool anyPort = false;
    for (const QString& spec : list.split(u',')) {
        QString host = spec, port;
        if (spec.startsWith(u'[')) {
            const qsizetype close = spec.indexOf(u']');
            if (close < 0)
                throw Error(QCoreApplication::translate(
                    "platform", "an IPv6 host address in the URI lacks its \"]\""));
            host = spec.mid(1, close - 1);
            const QString after = spec.mid(close + 1);
            if (after.startsWith(u':'))
                port = after.mid(1);
            else if (!after.isEmpty())
                throw Error(QCoreApplication::translate(
                    "platform", "unexpected text after an IPv6 host address in the URI"));
        } else if (const qsizetype colon = spec.lastIndexOf(u':'); colon >= 0) {
            host = spec.left(colon);
            port = spec.mid(colon + 1);
        }
        hosts << percentDecoded(host, QT_TRANSLATE_NOOP("platform", "host"));
        ports << port;
        anyPort = anyPort || !port.isEmpty();
    }
    if (hosts.size() > 1 || !hosts[0].isEmpty())
        settings.insert(QStringLiteral("host"), hosts.join(u','));
    if (anyPort)
        settings.insert(QStringLiteral("port"), ports.join(u','));
}

// "key=value&..." after the "?".
void readParameters(const QString& query, QMap<QString, QString>& settings) {
    for (const QString& pair : query.split(u'&')) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0)
            throw Error(
                QCoreApplication::translate("platform",
                                            "missing \"=\" in the URI's parameter \"%1\"")
                    .arg(percentDecoded(pair, QT_TRANSLATE_NOOP("platform", "parameters"))));
        const QString key =
            percentDecoded(pair.left(eq), QT_TRANSLATE_NOOP("platform", "parameters")).toLower();
        put(settings, key,
            percentDecoded(pair.mid(eq + 1), QT_TRANSLATE_NOOP("platform", "parameters")));
    }
}

// postgresql://[user@]host[:port][,...][/dbname][?key=value&...]
QMap<QString, QString> parseUri(const QString& text, qsizetype prefixLength) {
    QMap<QString, QString> settings;
    QString rest = text.mid(prefixLength);
    QString query;
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString path;
    if (const qsizetype slash = authorityEnd(rest); slash >= 0) {
        path = rest.mid(slash + 1);
        rest.truncate(slash);
    }
    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        // user:password — the password refuses; the user is kept.
        if (userInfo.contains(u':'))
            throw refusal();
        if (!userInfo.isEmpty())
            settings.insert(QStringLiteral("user"),
                            percentDecoded(userInfo, QT_TRANSLATE_NOOP("platform", "user name")));
    }
    if (!rest.isEmpty())
        readHosts(rest, settings);
    if (!path.isEmpty())
        settings.insert(QStringLiteral("dbname"),
                        percentDecoded(path, QT_TRANSLATE_NOOP("platform", "database name")));
    if (!query.isEmpty())
        readParameters(query, settings);
    return settings;
}

// "Host=h;Database=d;Username=u", as other tools write connection settings:
// refused with the same settings in libpq's form, each value left out.
void refuseSemicolonForm(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        "^\\s*[A-Za-z][A-Za-z _]*=[^;='\"]*(;\\s*[A-Za-z][A-Za-z _]*=[^;='\"]*)+;?\\s*$"));
    if (!form.match(text).hasMatch())
        return;
    static const QMap<QString, QString> libpqNames = {
        {QStringLiteral("server"), QStringLiteral("host")},
        {QStringLiteral("data source"), QStringLiteral("host")},
        {QStringLiteral("database"), QStringLiteral("dbname")},
        {QStringLiteral("initial catalog"), QStringLiteral("dbname")},
        {QStringLiteral("username"), QStringLiteral("user")},
        {QStringLiteral("user id"), QStringLiteral("user")},
        {QStringLiteral("userid"), QStringLiteral("user")},
        {QStringLiteral("uid"), QStringLiteral("user")},
        {QStringLiteral("ssl mode"), QStringLiteral("sslmode")},
    };
    QStringList pairs;
    for (const QString& pair : text.split(u';', Qt::SkipEmptyParts)) {
        QString key = pair.section(u'=', 0, 0).trimmed().toLower();
        key = libpqNames.value(key, key);
        if (isSecret(key) || key == u"pwd")
            continue;
        const QString pair2 = key + u'=' + key.toUpper();
        if (kKnownKeys.contains(key) && !pairs.contains(pair2))
            pairs << pair2;
    }
    if (pairs.isEmpty())
        pairs << QStringLiteral("host=HOST dbname=DBNAME user=USER");
    throw Error(QCoreApplication::translate(
                    "platform", "the connection settings are separated by \";\", as other tools "
                                "write them; libpq separates them by blanks: \"%1\" (a password "
                                "goes in ~/.pgpass, a service file or PGPASSWORD, never in the "
                                "alias)")
                    .arg(pairs.join(u' ')));
}

} // namespace

QMap<QString, QString> parse(const QString& text) {
    const QString trimmed = text.trimmed();
    QMap<QString, QString> settings;
    if (trimmed.startsWith(QStringLiteral("postgresql://")))
        settings = parseUri(trimmed, 13);
    else if (trimmed.startsWith(QStringLiteral("postgres://")))
        settings = parseUri(trimmed, 11);
    else {
        refuseSemicolonForm(text);
        settings = parseKeyValues(text);
    }
    check(settings);
    return settings;
}

void check(const QMap<QString, QString>& settings) {
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString key = it.key().toLower();
        if (isSecret(key))
            throw refusal();
        if (!kKnownKeys.contains(key))
            throw Error(QCoreApplication::translate(
                            "platform", "\"%1\" is not a connection setting an alias can hold "
                                        "(these are: %2)")
                            .arg(it.key(), kKnownKeys.join(QStringLiteral(", "))));
        // Qt's driver turns a ";" of a value into a blank, and libpq reads
        // "key=" inside a value it is given unquoted as a setting of its own:
        // either would carry a setting (a password, say) that no check saw.
        // The value may be a secret put in the wrong place: it is never repeated.
        if (it.value().contains(u';') || it.value().contains(u'='))
            throw Error(QCoreApplication::translate(
                            "platform", "the value of \"%1\" holds a \";\" or a \"=\", which "
                                        "would carry another setting; give each setting as "
                                        "key=value, separated by blanks")
                            .arg(key));
        static const QMap<QString, QStringList> kChoices = {
            {QStringLiteral("sslmode"),
             {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
              QStringLiteral("require"), QStringLiteral("verify-ca"),
              QStringLiteral("verify-full")}},
            {QStringLiteral("channel_binding"),
             {QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require")}},
        };
        if (const auto choices = kChoices.find(key);
            choices != kChoices.end() && !choices->contains(it.value()))
            throw Error(QCoreApplication::translate("platform", "\"%1\" takes one of: %2")
                            .arg(key, choices->join(QStringLiteral(", "))));
        if (key == u"port") {
            for (const QString& port : it.value().split(u',')) {
                bool ok = false;
                const int number = port.trimmed().toInt(&ok);
                if (!port.trimmed().isEmpty() && (!ok || number < 1 || number > 65535))
                    throw Error(QCoreApplication::translate(
                                    "platform", "the port \"%1\" is not a number from 1 to 65535")
                                    .arg(port));
            }
        }
    }
}

namespace {

bool loopback(const QString& host) {
    const QString h = host.trimmed().toLower();
    return h == u"localhost" || h.startsWith(QStringLiteral("127.")) || h == u"::1";
}

// A libpq host: a socket folder (or an abstract socket) is no network.
bool overTcpToAnotherHost(const QString& hosts) {
    for (const QString& host : hosts.split(u',')) {
        const QString h = host.trimmed();
        if (!h.isEmpty() && !h.startsWith(u'/') && !h.startsWith(u'@') && !loopback(h))
            return true;
    }
    return false;
}

// Of settings as libpq resolved them. A host by name is the server libpq
// means even where hostaddr says how to reach it (a loopback address in
// front of a tunnel or a forward).
bool resolvedToAnotherHost(const QMap<QString, QString>& used) {
    return overTcpToAnotherHost(used.value(QStringLiteral("host"))) ||
           overTcpToAnotherHost(used.value(QStringLiteral("hostaddr")));
}

} // namespace

QMap<QString, QString> resolved(const QMap<QString, QString>& settings) {
    // libpq completes the settings as it opens a session, and stops before
    // any network when one of them is wrong: an impossible
    // target_session_attrs (a setting nothing here needs) makes it give what
    // it would have used, and nothing else. Nor does it read a password file
    // for it (and warn of one open to others a second time): a file under
    // /dev/null cannot be there.
    QMap<QString, QString> asked = settings;
    asked.insert(QStringLiteral("target_session_attrs"), QStringLiteral("(settings only)"));
    asked.insert(QStringLiteral("passfile"), QStringLiteral("/dev/null/none"));
    std::vector<QByteArray> keyTexts, valueTexts;
    for (auto it = asked.begin(); it != asked.end(); ++it) {
        keyTexts.push_back(it.key().toUtf8());
        valueTexts.push_back(it.value().toUtf8());
    }
    std::vector<const char*> keywords, values;
    for (std::size_t i = 0; i < keyTexts.size(); ++i) {
        keywords.push_back(keyTexts[i].constData());
        values.push_back(valueTexts[i].constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    const QStringList ours = {QStringLiteral("target_session_attrs"), QStringLiteral("passfile")};
    QMap<QString, QString> used;
    PGconn* connection = PQconnectStartParams(keywords.data(), values.data(), 0);
    if (!connection)
        return used;
    if (PQconninfoOption* options = PQconninfo(connection)) {
        for (const PQconninfoOption* o = options; o->keyword; ++o)
            if (const QString key = QString::fromUtf8(o->keyword);
                o->val && *o->val && !ours.contains(key) && !isSecret(key))
                used.insert(key, QString::fromUtf8(o->val));
        PQconninfoFree(options);
    }
    // Nothing was sent: a session that started all the same ends unused.
    PQfinish(connection);
    return used;
}

bool reachesAnotherHost(const QMap<QString, QString>& settings) {
    return resolvedToAnotherHost(resolved(settings));
}

QMap<QString, QString> withDefaults(const QMap<QString, QString>& settings) {
    QMap<QString, QString> effective = settings;
    // Only the alias's own "disable" sends a password to another machine
    // without TLS. Any other sslmode that would (libpq's default "prefer",
    // "allow", or one from PGSSLMODE or a service file) becomes "require",
    // given in the settings, where it outweighs those. Debian's server has
    // TLS on out of the box.
    if (settings.value(QStringLiteral("sslmode")) == u"disable")
        return effective;
    const QMap<QString, QString> used = resolved(settings);
    if (!resolvedToAnotherHost(used))
        return effective;
    static const QStringList protectedModes = {
        QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    const QString mode = used.value(QStringLiteral("sslmode"));
    effective.insert(QStringLiteral("sslmode"),
                     protectedModes.contains(mode) ? mode : QStringLiteral("require"));
    return effective;
}

bool passwordMayGoUnprotected(const QMap<QString, QString>& settings) {
    return settings.value(QStringLiteral("sslmode")) == u"disable" && reachesAnotherHost(settings);
}

QString format(const QMap<QString, QString>& settings) {
    QStringList pairs;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        QString value = it.value();
        const bool plain =
            !value.isEmpty() && std::none_of(value.begin(), value.end(), [](QChar c) {
                return c.isSpace() || c == u'\'' || c == u'\\';
            });
        if (!plain) {
            value.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
            value.replace(QStringLiteral("'"), QStringLiteral("\\'"));
            value = u'\'' + value + u'\'';
        }
        pairs << it.key() + u'=' + value;
    }
    return pairs.join(u' ');
}

} // namespace platform::ConnInfo
