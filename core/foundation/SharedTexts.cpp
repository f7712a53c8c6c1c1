#include "core/foundation/SharedTexts.h"

#include <QObject>

QString kDefaultStatusMessage()
{
    return QObject::tr("Important system software is now being installed on your computer...");
}

QString kDefaultStatusMessageDetail()
{
    return QObject::tr("Do not shut down your computer.  It will automatically reboot when the installation is complete.");
}

QString enterpriseAppPrefix()
{
    return QObject::tr("iOS Enterprise - ");
}

QString hostedMediaPrefix()
{
    return QObject::tr("iOS Document - ");
}

QString wingetPrefix()
{
    return QObject::tr("Winget - ");
}

QString DEFAULT_INITIAL_REVISION_NAME()
{
    return QObject::tr("Initial Revision");
}

bool scriptHasError(int code)
{
    return code != 0 && code != 210;
}
