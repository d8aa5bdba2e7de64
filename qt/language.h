#pragma once

namespace velt::qt {

// Russian for what Qt itself shows (file dialogs, the calendar, the print preview, context
// menus) and the Russian locale for dates: Monday first, Russian month and day names.
// Loads Qt's own translations from the system's translations folder once per process; safe
// to call again. Needs the application object to exist.
void speakRussian();
// Whether Qt's Russian translations were found and are in use.
bool qtSpeaksRussian();

} // namespace velt::qt
