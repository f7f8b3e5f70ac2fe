#include "command.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace cli {

namespace {

// The width the usage keeps within, as a terminal of 80 columns shows it.
constexpr qsizetype kWidth = 79;
const QString kFormIndent = QStringLiteral("  ");
const QString kTextIndent = QStringLiteral("      ");

// A text of the usage's, in the user's language.
QString translated(const char* text) {
    return QCoreApplication::translate("ombrix-cli", text);
}

// The option as the command line gave it: --name, or -name where a single
// dash was typed (both are read as the long option).
QString typedOption(const QString& name, const QStringList& args) {
    for (const QString& arg : args)
        if (arg.startsWith(u'-') && !arg.startsWith(QStringLiteral("--")) &&
            arg.mid(1).section(u'=', 0, 0) == name)
            return u'-' + name;
    return QStringLiteral("--") + name;
}

// A synopsis's words, a bracketed group kept whole: [FILE.csv [--force]].
QStringList synopsisWords(const QString& synopsis) {
    QStringList words;
    QString word;
    int depth = 0;
    for (const QChar c : synopsis) {
        if (c == u' ' && depth == 0) {
            if (!word.isEmpty())
                words << word;
            word.clear();
            continue;
        }
        depth += c == u'[' ? 1 : c == u']' ? -1 : 0;
        word += c;
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// A synopsis in lines of the usage's width, each after the first below the
// first word after the command's name.
QStringList synopsisLines(const QString& name, const QString& synopsis) {
    const QString continuation = kFormIndent + QString(name.size() + 1, u' ');
    QStringList lines{kFormIndent};
    for (const QString& word : synopsisWords(synopsis)) {
        QString& line = lines.last();
        const bool first = line.trimmed().isEmpty();
        if (!first && line.size() + 1 + word.size() > kWidth)
            lines << continuation + word;
        else
            line += (first ? QString() : QStringLiteral(" ")) + word;
    }
    return lines;
}

QStringList descriptionLines(const char* description) {
    return translated(description).split(u'\n');
}

QStringList spellingLines(const Command& command) {
    QStringList lines;
    for (const Spelling& spelling : command.spellings)
        lines << QCoreApplication::translate("ombrix-cli",
                                             "%1 is the older name of %2, still taken.")
                     .arg(QLatin1String(spelling.older), QLatin1String(spelling.current));
    return lines;
}

// The command's forms as the usage lists them, each line indented.
QStringList usageLines(const Command& command) {
    QStringList lines;
    for (const Form& form : command.forms) {
        lines << synopsisLines(command.name, QLatin1String(form.synopsis));
        for (const QString& line : descriptionLines(form.description))
            lines << kTextIndent + line;
    }
    for (const QString& line : spellingLines(command))
        lines << kTextIndent + line;
    return lines;
}

QString exitCodes() {
    return QCoreApplication::translate(
               "ombrix-cli", "Exit codes: 0 success, 1 the work failed, 2 a wrong command line.") +
           u'\n';
}

// Text as roff shows it, never read as a request or an escape.
QString roff(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    if (escaped.startsWith(u'.') || escaped.startsWith(u'\''))
        escaped.prepend(QStringLiteral("\\&"));
    return escaped;
}

} // namespace

QStringList parse(QCommandLineParser& parser, const QStringList& args, int minPositional,
                  int maxPositional) {
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QString command = args.value(0);
    if (!parser.parse(args)) {
        if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
            throw UsageError{QCoreApplication::translate("ombrix-cli", "%1: unknown option '%2'")
                                 .arg(command, typedOption(unknown.constFirst(), args))};
        // The parser's other refusals (a value missing after an option, say)
        // in the same form as the command's own.
        QString text = parser.errorText();
        if (text.endsWith(u'.'))
            text.chop(1);
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        throw UsageError{QStringLiteral("%1: %2").arg(command, text)};
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < minPositional)
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "%1: missing argument").arg(command)};
    if (positional.size() > maxPositional)
        throw UsageError{QCoreApplication::translate("ombrix-cli", "%1: unexpected argument '%2'")
                             .arg(command, positional.value(maxPositional))};
    return positional;
}

QString usage(const CommandList& commands) {
    QString text = QCoreApplication::translate(
        "ombrix-cli", "Usage: ombrix-cli COMMAND [OPTIONS]\n"
                      "\n"
                      "Sets up and maintains the stamp database of the Ombrix stamp chooser and\n"
                      "runs its postage search without the window.\n"
                      "\n"
                      "'ombrix-cli COMMAND --help' prints the usage of that command alone, and\n"
                      "'ombrix-cli --version' the version of the tool.\n"
                      "\n"
                      "Commands:\n");
    for (const Command& command : commands)
        text += usageLines(command).join(u'\n') + u'\n';
    return text + u'\n' + exitCodes();
}

QString commandUsage(const Command& command) {
    QString text;
    for (const QString& line : usageLines(command)) {
        if (!line.startsWith(kFormIndent + u' '))
            text += text.isEmpty()
                        ? QCoreApplication::translate("ombrix-cli", "Usage: ombrix-cli ")
                        : QCoreApplication::translate("ombrix-cli", "   or: ombrix-cli ");
        text += (line.startsWith(kFormIndent + u' ') ? line : line.mid(kFormIndent.size())) + u'\n';
    }
    return text + u'\n' + exitCodes();
}

QString manualSection(const CommandList& commands) {
    // The manual's own heading for the section, in the page's language.
    QString page =
        QStringLiteral(".SH ") + QCoreApplication::translate("ombrix-cli", "COMMANDS") + u'\n';
    // Options are never hyphenated, and lines end where their words do.
    page += QStringLiteral(".nh\n.ad l\n");
    for (const Command& command : commands) {
        for (const Form& form : command.forms) {
            // The command's own words in bold, the options and values after them.
            QStringList words = QString::fromLatin1(form.synopsis).split(u' ');
            QStringList name;
            while (!words.isEmpty() && !words.first().isEmpty() &&
                   words.first().toLower() == words.first() && words.first()[0].isLetter())
                name << words.takeFirst();
            page += QStringLiteral(".TP\n\\fB%1\\fR %2\n")
                        .arg(roff(QStringLiteral("ombrix-cli ") + name.join(u' ')),
                             roff(words.join(u' ')));
            for (const QString& line : descriptionLines(form.description))
                page += roff(line) + u'\n';
        }
        for (const QString& line : spellingLines(command))
            page += QStringLiteral(".br\n") + roff(line) + u'\n';
    }
    return page + QStringLiteral(".ad\n.hy\n");
}

} // namespace cli
