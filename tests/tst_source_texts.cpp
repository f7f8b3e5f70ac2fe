// Every text the sources hand to a place a user reads goes through the
// translation: an error's message, a message box, a control's caption or tip,
// a line of the tool, a refused row of an import. A bare literal there is read
// in English by a French user, and lupdate never sees it.
//
// The check reads the sources as text: comments and the inside of literals are
// blanked, each such place's arguments are found by their brackets, and any
// literal with a word in it that no tr()/translate() encloses is reported,
// unless the reviewed list in fixtures/source_texts_allowed.txt keeps it.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Finding {
    QString file; // relative to the folder scanned
    int line = 0;
    QString text; // the literal's content, as written in the source
    QString format() const { return QStringLiteral("%1:%2: \"%3\"").arg(file).arg(line).arg(text); }
};

// The source with comments blanked (`code`), and the same again with the
// inside of string and character literals blanked too (`bare`), so that
// brackets and words are read only where they are code. Newlines stay, so a
// position gives its line.
struct Blanked {
    QString code;
    QString bare;
};

Blanked blank(const QString& source) {
    Blanked b{source, source};
    const qsizetype n = source.size();
    const auto blankAt = [&](qsizetype i, bool alsoCode) {
        if (source[i] == u'\n')
            return;
        b.bare[i] = u' ';
        if (alsoCode)
            b.code[i] = u' ';
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            for (; i < n && source[i] != u'\n'; ++i)
                blankAt(i, true);
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            for (; i < stop; ++i)
                blankAt(i, true);
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && source[i - 1].isDigit()))) {
            // A quote after a digit is a digit separator, not a literal's start;
            // after a letter it is a prefixed character literal (u'"').
            ++i;
            for (; i < n && source[i] != c && source[i] != u'\n'; ++i) {
                if (source[i] == u'\\' && i + 1 < n) {
                    blankAt(i, false);
                    ++i;
                }
                blankAt(i, false);
            }
            ++i;
        } else {
            ++i;
        }
    }
    return b;
}

// The position just after the bracket that closes the one at `open`, in a
// text whose literals are blanked; -1 when it is never closed.
qsizetype closing(const QString& bare, qsizetype open) {
    const QChar o = bare[open];
    const QChar c = o == u'(' ? u')' : o == u'{' ? u'}' : u']';
    int depth = 0;
    for (qsizetype i = open; i < bare.size(); ++i) {
        if (bare[i] == o)
            ++depth;
        else if (bare[i] == c && --depth == 0)
            return i + 1;
    }
    return -1;
}

// The end of a statement that starts at `from`: its semicolon at the depth it
// starts at.
qsizetype statementEnd(const QString& bare, qsizetype from) {
    int depth = 0;
    for (qsizetype i = from; i < bare.size(); ++i) {
        const QChar c = bare[i];
        if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']') {
            if (--depth < 0)
                return i;
        } else if (c == u';' && depth == 0)
            return i;
    }
    return bare.size();
}

// The places a user reads. A pattern ending in a bracket takes what that
// bracket holds; `firstOnly` keeps to its first argument (an error's second
// is its class name, which the last-resort box shows as the platform's).
// A pattern ending in `<<` or `=` takes the rest of its statement.
struct Sink {
    QRegularExpression pattern;
    bool firstOnly;
};

const std::vector<Sink>& sinks() {
    static const std::vector<Sink> all = {
        {QRegularExpression(QStringLiteral("\\b(?:[A-Z]\\w*)?Error\\s*(?:\\(|\\{(?![ \\t]*\\n))")),
         true},
        {QRegularExpression(QStringLiteral("\\bfail\\s*\\(")), true},
        {QRegularExpression(QStringLiteral("\\bQMessageBox::\\w+\\s*\\(")), false},
        {QRegularExpression(QStringLiteral(
             "\\bset(?:Text|WindowTitle|ToolTip|StatusTip|WhatsThis|PlaceholderText|Title|"
             "LabelText|InformativeText|DetailedText|AccessibleName|AccessibleDescription|"
             "SpecialValueText|Suffix|Prefix|HorizontalHeaderLabels)\\s*\\(")),
         false},
        {QRegularExpression(QStringLiteral(
             "\\bnew\\s+Q(?:Label|PushButton|CheckBox|RadioButton|GroupBox|Action|ToolButton|"
             "MessageBox|Menu)\\s*\\(")),
         false},
        {QRegularExpression(QStringLiteral("\\badd(?:Action|Button|Tab|Menu|Row)\\s*\\(")), false},
        {QRegularExpression(QStringLiteral("(?<![\\w.>])(?:out|err)\\s*\\(")), false},
        {QRegularExpression(QStringLiteral("\\b(?:errors|problems|warnings)\\s*(?:<<|=(?!=))")),
         false},
        {QRegularExpression(QStringLiteral("(?:\\*why|\\bwhat|\\bmessage)\\s*=(?!=)")), false},
    };
    return all;
}

// What a translation call holds is translated; a literal there is its source.
// The count phrase's word is the English its plural forms fall back to.
const QRegularExpression& translated() {
    static const QRegularExpression t(
        QStringLiteral("\\b(?:tr|translate|trUtf8|qtTrId|QT_TR_NOOP|QT_TRANSLATE_NOOP|QT_TR_N_NOOP|"
                       "QT_TRANSLATE_N_NOOP|QT_TRANSLATE_NOOP3|CountPhrase)\\s*\\("));
    return t;
}

// The top-level arguments of the bracketed span [open, end).
std::vector<std::pair<qsizetype, qsizetype>> arguments(const QString& bare, qsizetype open,
                                                       qsizetype end) {
    std::vector<std::pair<qsizetype, qsizetype>> args;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i + 1 < end; ++i) {
        const QChar c = bare[i];
        if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']')
            --depth;
        else if (c == u',' && depth == 0) {
            args.emplace_back(start, i);
            start = i + 1;
        }
    }
    args.emplace_back(start, end - 1);
    return args;
}

// Literals in [from, to) of `text` that hold a word and lie outside any
// translation call.
void literalsIn(const Blanked& b, qsizetype from, qsizetype to,
                std::vector<std::pair<qsizetype, QString>>* found) {
    std::vector<std::pair<qsizetype, qsizetype>> inside;
    for (auto m = translated().globalMatch(b.bare.mid(from, to - from)); m.hasNext();) {
        const auto match = m.next();
        const qsizetype open = from + match.capturedEnd() - 1;
        const qsizetype end = closing(b.bare, open);
        inside.emplace_back(from + match.capturedStart(), end < 0 ? to : end);
    }
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    for (qsizetype i = from; i < to; ++i) {
        if (b.bare[i] != u'"')
            continue;
        const qsizetype close = b.bare.indexOf(u'"', i + 1);
        if (close < 0 || close > to)
            break;
        const bool isTranslated = std::any_of(inside.begin(), inside.end(), [&](const auto& s) {
            return i >= s.first && i < s.second;
        });
        const QString text = b.code.mid(i + 1, close - i - 1);
        if (!isTranslated && text.contains(word))
            found->emplace_back(i, text);
        i = close;
    }
}

std::vector<Finding> scanFile(const QString& name, const QString& source) {
    const Blanked b = blank(source);
    std::vector<std::pair<qsizetype, QString>> literals;
    for (const Sink& sink : sinks()) {
        for (auto m = sink.pattern.globalMatch(b.bare); m.hasNext();) {
            const auto match = m.next();
            const qsizetype last = match.capturedEnd() - 1;
            const QChar tail = b.bare[last];
            if (tail == u'(' || tail == u'{') {
                const qsizetype end = closing(b.bare, last);
                if (end < 0)
                    continue;
                auto args = arguments(b.bare, last, end);
                if (sink.firstOnly)
                    args.resize(1);
                for (const auto& [from, to] : args)
                    literalsIn(b, from, to, &literals);
            } else {
                literalsIn(b, last + 1, statementEnd(b.bare, last + 1), &literals);
            }
        }
    }
    std::sort(literals.begin(), literals.end());
    literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
    std::vector<Finding> findings;
    for (const auto& [at, text] : literals)
        findings.push_back({name, int(source.left(at).count(u'\n')) + 1, text});
    return findings;
}

// Every finding under `root`'s `folders`, file names relative to `root`.
std::vector<Finding> scan(const QString& root, const QStringList& folders) {
    std::vector<Finding> all;
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString name = path.mid(root.size() + 1);
        for (Finding& finding : scanFile(name, QString::fromUtf8(f.readAll())))
            all.push_back(std::move(finding));
    }
    return all;
}

// The reviewed list: "file name: text" a line, where text is the literal as the
// source writes it; '#' starts a comment line saying why.
QStringList allowed() {
    QFile f(QStringLiteral(OMBRIX_FIXTURES "/source_texts_allowed.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
            keys << line;
    }
    return keys;
}

// A finding's entry in the reviewed list: the file by its name alone, so that
// moving a file to another folder keeps its entries.
QString key(const Finding& f) {
    return QFileInfo(f.file).fileName() + QStringLiteral(": ") + f.text;
}

QStringList formatted(const std::vector<Finding>& findings) {
    QStringList lines;
    for (const Finding& f : findings)
        lines << f.format();
    return lines;
}

} // namespace

class TestSourceTexts : public QObject {
    Q_OBJECT
private slots:
    void fixtureIsCaught();
    void everyShownTextIsTranslated();
    void allowedListIsCurrent();
};

// A small source with each kind of place a user reads: the bare texts are
// found at their lines; the translated ones, the statements, the headers and
// keys, the comments and a class name are not.
void TestSourceTexts::fixtureIsCaught() {
    const std::vector<Finding> findings =
        scan(QStringLiteral(OMBRIX_FIXTURES), {QStringLiteral("source_texts")});
    const QStringList expected = {
        QStringLiteral("source_texts/unwrapped.cpp:12: \"The alias %1 names no database file\""),
        QStringLiteral("source_texts/unwrapped.cpp:18: \"'%1' is not an alignment\""),
        QStringLiteral("source_texts/unwrapped.cpp:21: \"line %1: \""),
        QStringLiteral("source_texts/unwrapped.cpp:22: \"the price must be more than 0\""),
        QStringLiteral("source_texts/unwrapped.cpp:26: \"no priced row\""),
        QStringLiteral("source_texts/unwrapped.cpp:31: \"a quote in %1\""),
        QStringLiteral("source_texts/unwrapped.cpp:35: \"is not a weight\""),
        QStringLiteral("source_texts/unwrapped.cpp:40: \"Bad file\""),
        QStringLiteral("source_texts/unwrapped.cpp:41: \"The file cannot be read\""),
        QStringLiteral("source_texts/unwrapped.cpp:46: \"Levels\""),
        QStringLiteral("source_texts/unwrapped.cpp:47: \"Close\""),
        QStringLiteral("source_texts/unwrapped.cpp:52: \"copy: %1 rows\\n\""),
        QStringLiteral("source_texts/unwrapped.cpp:58: \"%1 must be %2\""),
        QStringLiteral("source_texts/unwrapped.cpp:59: \"a whole number\""),
    };
    QCOMPARE(formatted(findings), expected);
}

void TestSourceTexts::everyShownTextIsTranslated() {
    const QStringList keys = allowed();
    QStringList bare;
    for (const Finding& f : scan(QStringLiteral(OMBRIX_SOURCE_DIR),
                                 {QStringLiteral("platform"), QStringLiteral("utils"),
                                  QStringLiteral("chooser"), QStringLiteral("tools")})) {
        if (!keys.contains(key(f)))
            bare << f.format();
    }
    // Each on a line of its own: a failure's message is cut short.
    for (const QString& line : bare)
        qWarning("%s", qPrintable(line));
    QVERIFY2(bare.isEmpty(), "the texts above are shown without tr()/translate()");
}

// An entry the sources no longer hold would keep a later bare text of the
// same words from being seen.
void TestSourceTexts::allowedListIsCurrent() {
    QStringList present;
    for (const Finding& f : scan(QStringLiteral(OMBRIX_SOURCE_DIR),
                                 {QStringLiteral("platform"), QStringLiteral("utils"),
                                  QStringLiteral("chooser"), QStringLiteral("tools")}))
        present << key(f);
    QStringList stale;
    for (const QString& key : allowed())
        if (!present.contains(key))
            stale << key;
    for (const QString& line : stale)
        qWarning("%s", qPrintable(line));
    QVERIFY2(stale.isEmpty(), "the allowed texts above are no longer in the sources");
}

QTEST_GUILESS_MAIN(TestSourceTexts)
#include "tst_source_texts.moc"
