#pragma once
// What a fileset status number means to people and to reports: its translated display
// text, its classifications, and the text of a four-character request code. Pure
// functions (apart from the translators installed for the process); any thread.

#include "core/foundation/FilesetStatusValue.h"

#include <QString>

#include <cstdint>

// The display text translated in the context "QObject". 2 reads "Downloading: %1%" when
// withPercent is set (the caller fills in the percentage); 4 depends on the install type
// (1 portal, 2 dependency). Every status without a text of its own, 0 included, gives
// "Fileset Error". Takes any code of the status number space (FilesetStatusValue and the
// work-list result codes convert to it).
QString convertStatusToString(std::int32_t status, unsigned installType, bool withPercent);

// True for associated, in conflict and available in the portal.
bool filesetStatusIsAssociated(int status);
// 1 failures, 2 lesser errors, 3 settled states, 4 informational, 5 running or waiting,
// 6 excluded; 0 for codes without a class.
int filesetStatusGetSeverity(FilesetStatusValue status);
// False only for the success, running, waiting and settled states; true for unknown codes.
bool filesetHasError(int status);

// The bytes of code from the most significant down as Latin-1 characters, up to the
// first zero byte.
QString convert4CharToString(std::uint32_t code);
