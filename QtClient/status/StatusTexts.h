#pragma once
// The daemon's general status texts, shown through the status record while it works. They keep
// the translation context "HX::MainController", under which the translation files list them.

#include <QString>

namespace HX {

struct StatusTexts {
    static QString running(); // "Running...", translated once
    static QString archived();
    static QString blocked();
    static QString installing(); // "Installing %1": the caller fills in the name
};

} // namespace HX
