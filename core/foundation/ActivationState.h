#pragma once
// The phases of a fileset revision's life in which its scripts run. 1 to 7 each have a list in
// the properties (FilesetPropertyTools::key); 8 marks a package installer's own script and has
// none. The number is what script status records carry to the server.

#include <QtGlobal>

class QDataStream;

enum ActivationState : qint8 {
    kActivationStateNone = 0,
    kActivationStateRequirements = 1,
    kActivationStatePreflight = 2,
    kActivationStateActivation = 3,
    kActivationStatePostflight = 4,
    kActivationStateVerification = 5,
    kActivationStatePreUninstallation = 6,
    kActivationStatePostUninstallation = 7,
    kActivationStatePackageInstallerScript = 8,
};

// One signed byte.
QDataStream& operator<<(QDataStream& stream, ActivationState state);
QDataStream& operator>>(QDataStream& stream, ActivationState& state);
