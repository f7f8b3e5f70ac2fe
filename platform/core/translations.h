// The program's texts in the user's language: its own translation, shipped in
// its resources, and Qt's own where Debian installs it, chosen from the
// languages the user asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
//
// English is the source language: where no translation of a language asked
// for is shipped, nothing is installed and every text stays as written.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>
#include <memory>
#include <vector>

namespace platform {

class Translations {
public:
    // Loads `base`'s translation (":/i18n/<base>_<language>_<REGION>.qm") for
    // `locale`, falling back to another region's of the same language, and
    // Qt's own; installs them when an application object exists.
    explicit Translations(const QString& base, const QLocale& locale = QLocale::system());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether a translation of the program was found.
    bool translated() const { return !m_translators.empty(); }
    // The text in the loaded language, for what is printed before the
    // application object exists; the source text where none is loaded.
    QString translate(const char* context, const char* source) const;

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    bool m_installed = false;
};

// Whether the user reads `source` of `context` in a translation: a line whose
// English has always shown a bare figure ("Postage 1.24 for ...") then writes
// it as the language writes money, and English stays as it was.
bool isTranslated(const char* context, const char* source);

} // namespace platform
