#pragma once

#include <QLocale>

#include <clocale>
#include <string>

// Runs a scope under a comma-decimal locale: Qt's default locale and, when the machine
// has it, the C library's. Files must read and write the same either way.
class GermanLocaleScope
{
public:
    GermanLocaleScope()
        : m_qt(QLocale())
    {
        const char *old = std::setlocale(LC_ALL, nullptr);
        m_c = old ? old : "C";
        m_cSwitched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr
            || std::setlocale(LC_ALL, "de_DE.utf8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocaleScope()
    {
        QLocale::setDefault(m_qt);
        std::setlocale(LC_ALL, m_c.c_str());
    }
    GermanLocaleScope(const GermanLocaleScope &) = delete;
    GermanLocaleScope &operator=(const GermanLocaleScope &) = delete;

    // Whether printf-style C library formatting now writes a decimal comma.
    bool cLibrarySwitched() const { return m_cSwitched; }

private:
    QLocale m_qt;
    std::string m_c;
    bool m_cSwitched = false;
};
