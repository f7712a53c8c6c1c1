#pragma once
// What a script run asks of the inventory above it: the names its arguments and environment
// read (so their values get cached), and those texts with the cached values put in. The
// daemon's start-up installs the hooks; with nothing installed nothing is noted and every text
// stays as it is. Process-wide because the inventory sits above the revision's owner (the
// catalog), which therefore cannot hand it over. Safe from any thread.

#include <QString>
#include <QStringList>

namespace HX {

struct ScriptPlaceholders {
    void (*note)(const QStringList& texts) = nullptr;
    QString (*replace)(const QString& text) = nullptr;
};

// Returns the hooks installed before, so a test can put them back.
ScriptPlaceholders installScriptPlaceholders(const ScriptPlaceholders& hooks);

void noteScriptPlaceholders(const QStringList& texts);
QString replaceScriptPlaceholders(const QString& text);

} // namespace HX
