// The documents as their readers get them: the README and its French are the
// household's manual, so nothing of building or of the program's insides comes
// before the pointer to the developers' documents, and every link in them and
// in docs/ leads to a file that is there.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kSources = QStringLiteral(OMBRIX_SOURCE_DIR);

QString readText(const QString& relative) {
    QFile file(kSources + u'/' + relative);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT
private slots:
    void householdPartHoldsNoBuildDetail_data();
    void householdPartHoldsNoBuildDetail();
    void linksLeadToFiles_data();
    void linksLeadToFiles();
};

void TestDocuments::householdPartHoldsNoBuildDetail_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("pointer");
    QTest::newRow("README.md") << "README.md"
                               << "## Building from source";
    QTest::newRow("README.fr.md") << "README.fr.md" << QString();
}

// What a household reads is how to use the program; a build step, a script of
// the sources, a table's name or the search's machinery there is a document
// written for the wrong reader.
void TestDocuments::householdPartHoldsNoBuildDetail() {
    QFETCH(QString, document);
    QFETCH(QString, pointer);
    QString text = readText(document);
    QVERIFY2(!text.isEmpty(), qPrintable(document));
    if (!pointer.isEmpty()) {
        const qsizetype end = text.indexOf(pointer);
        QVERIFY2(end > 0, qPrintable(pointer));
        text.truncate(end);
    }
    static const QStringList kBuildAndInsides = {
        QStringLiteral("scripts/"),
        QStringLiteral("cmake"),
        QStringLiteral("ctest"),
        QStringLiteral("cpack"),
        QStringLiteral("build/"),
        QStringLiteral("lintian"),
        QStringLiteral("clang-format"),
        QStringLiteral("Xvfb"),
        QStringLiteral("sanitizer"),
        QStringLiteral("`StampUses`"),
        QStringLiteral("`StampUseNotes`"),
        QStringLiteral("`StampUseKinds`"),
        QStringLiteral("`StockLevels`"),
        QStringLiteral("`PostageRates`"),
        QStringLiteral("`RateStampKinds`"),
        QStringLiteral("`LayoutVersion`"),
        QStringLiteral("`HouseholdSettings`"),
        QStringLiteral("`StampUseSpendFirst`"),
        QStringLiteral("`StampUseGroups`"),
        QStringLiteral("NUsed"),
        QStringLiteral("qSetNUsed"),
        QStringLiteral("temporary table"),
        QStringLiteral("bench/"),
    };
    for (const QString& word : kBuildAndInsides) {
        const qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive);
        QVERIFY2(at < 0, qPrintable(QStringLiteral("%1, line %2: \"%3\"")
                                        .arg(document)
                                        .arg(text.left(at).count(u'\n') + 1)
                                        .arg(word)));
    }
}

void TestDocuments::linksLeadToFiles_data() {
    QTest::addColumn<QString>("document");
    QStringList documents = {QStringLiteral("README.md"), QStringLiteral("README.fr.md"),
                             QStringLiteral("bench/README.md")};
    const QStringList developers =
        QDir(kSources + QStringLiteral("/docs")).entryList({QStringLiteral("*.md")}, QDir::Files);
    for (const QString& name : developers)
        documents << QStringLiteral("docs/") + name;
    for (const QString& document : documents)
        QTest::newRow(qPrintable(document)) << document;
}

void TestDocuments::linksLeadToFiles() {
    QFETCH(QString, document);
    const QString text = readText(document);
    QVERIFY2(!text.isEmpty(), qPrintable(document));
    const QString folder = QFileInfo(kSources + u'/' + document).absolutePath();
    // [text](target) and ![text](target), targets within the sources only.
    static const QRegularExpression link(QStringLiteral(R"(\]\(([^)\s#]+)(#[^)]*)?\))"));
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:")))
            continue;
        QVERIFY2(QFileInfo::exists(folder + u'/' + target),
                 qPrintable(document + QStringLiteral(" links to ") + target));
    }
}

QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
