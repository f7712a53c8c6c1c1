#pragma once
// Texts shared by several subsystems, translated (context "QObject") every time they are asked for.

#include <QString>

QString kDefaultStatusMessage();
QString kDefaultStatusMessageDetail();
QString enterpriseAppPrefix();
QString hostedMediaPrefix();
QString wingetPrefix();
QString DEFAULT_INITIAL_REVISION_NAME();

// A script's exit code counts as an error unless it is 0 or 210.
bool scriptHasError(int code);
