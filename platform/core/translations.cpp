// The program's texts in the user's language.
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace platform {

namespace {

const QString kShipped = QStringLiteral(":/i18n");

// The shipped translation for one of the locale's languages: its own region's
// first, else the first shipped of that language (Canadian French for a
// French user in France is better than English).
std::unique_ptr<QTranslator> programTranslator(const QString& base, const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, base, QStringLiteral("_"), kShipped))
        return translator;
    const QStringList shipped =
        QDir(kShipped).entryList({base + QStringLiteral("_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& language : locale.uiLanguages()) {
        const QString code = language.section(u'-', 0, 0);
        for (const QString& file : shipped) {
            if (file.section(u'_', 1, 1) == code && translator->load(file, kShipped))
                return translator;
        }
    }
    return nullptr;
}

} // namespace

Translations::Translations(const QString& base, const QLocale& locale) {
    auto program = programTranslator(base, locale);
    if (!program)
        return;
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        qt->load(QLocale(program->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_translators.push_back(std::move(qt));
    m_translators.push_back(std::move(program));
    if (QCoreApplication::instance()) {
        for (const auto& translator : m_translators)
            QCoreApplication::installTranslator(translator.get());
        m_installed = true;
    }
}

Translations::~Translations() {
    if (m_installed && QCoreApplication::instance())
        for (const auto& translator : m_translators)
            QCoreApplication::removeTranslator(translator.get());
}

QString Translations::translate(const char* context, const char* source) const {
    for (auto it = m_translators.rbegin(); it != m_translators.rend(); ++it) {
        const QString text = (*it)->translate(context, source);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(source);
}

bool isTranslated(const char* context, const char* source) {
    return QCoreApplication::translate(context, source) != QString::fromUtf8(source);
}

} // namespace platform
