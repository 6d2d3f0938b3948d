#pragma once

#include <clocale>
#include <string>

// Switches the C library's numeric locale to one that writes "0,5" for the
// life of the object, when the system has such a locale. Hosts do run in
// such locales; number texts in documents must not notice.
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        if (const char* current = std::setlocale (LC_NUMERIC, nullptr))
            previous = current;

        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                  "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8" })
        {
            if (std::setlocale (LC_NUMERIC, name) != nullptr && std::localeconv()->decimal_point == std::string (","))
            {
                active = true;
                return;
            }
        }
        restore();
    }

    ~ScopedCommaLocale() { restore(); }

    ScopedCommaLocale (const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator= (const ScopedCommaLocale&) = delete;

    // False when no comma locale could be set; the caller skips its check.
    bool isActive() const noexcept { return active; }

private:
    void restore() { std::setlocale (LC_NUMERIC, previous.empty() ? "C" : previous.c_str()); }

    std::string previous;
    bool active = false;
};
