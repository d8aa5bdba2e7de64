#include "qt/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velt::qt {

namespace {
bool loaded = false;
} // namespace

void speakRussian() {
    static bool done = false;
    if (done || !QCoreApplication::instance()) return;
    done = true;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase holds the widgets' texts; qt_ru (a catalogue of the modules) adds the rest.
    for (const char* name : {"qtbase_ru", "qt_ru"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(name), folder) && QCoreApplication::installTranslator(translator))
            loaded = true;
        else
            delete translator;
    }
}

bool qtSpeaksRussian() { return loaded; }

} // namespace velt::qt
