#include "admin/ServerAnswerErrorStrings.h"

#include <QCoreApplication>

QString ServerAnswerErrorStrings::errorString(int code)
{
    const char* text = nullptr;
    switch (code) {
    case -1000: text = QT_TRANSLATE_NOOP("QObject", "One of the parameters is invalid."); break;
    case -302: text = QT_TRANSLATE_NOOP("QObject", "Inventory server seems to be offline."); break;
    case -301: text = QT_TRANSLATE_NOOP("QObject", "Restarting apache timed out."); break;
    case -200: text = QT_TRANSLATE_NOOP("QObject", "Database Exception occurred."); break;
    case -118:
        text = QT_TRANSLATE_NOOP("QObject",
                                 "The smart group cannot be deleted/modified because is managed by a deployment.");
        break;
    case -111: text = QT_TRANSLATE_NOOP("QObject", "Invalid Fileset container"); break;
    case -110: text = QT_TRANSLATE_NOOP("QObject", "The group is not a smart group."); break;
    case -109: text = QT_TRANSLATE_NOOP("QObject", "Fileset is not complete."); break;
    case -107: text = QT_TRANSLATE_NOOP("QObject", "Item not found."); break;
    case -106: text = QT_TRANSLATE_NOOP("QObject", "The same item (or an item with the same name) already exists."); break;
    case -105: text = QT_TRANSLATE_NOOP("QObject", "One of the parameters of the request is wrong."); break;
    case -104: text = QT_TRANSLATE_NOOP("QObject", "Invalid mobile association."); break;
    case -101: text = QT_TRANSLATE_NOOP("QObject", "Unknown admin."); break;
    case -12: text = QT_TRANSLATE_NOOP("QObject", "Model update running."); break;
    case -10: text = QT_TRANSLATE_NOOP("QObject", "Not enough disk space."); break;
    case -8: text = QT_TRANSLATE_NOOP("QObject", "Invalid CRC."); break;
    case -7: text = QT_TRANSLATE_NOOP("QObject", "Revert model occurred."); break;
    case -6: text = QT_TRANSLATE_NOOP("QObject", "Lock or unlock command failed."); break;
    case -4: text = QT_TRANSLATE_NOOP("QObject", "Permission denied."); break;
    case -3: text = QT_TRANSLATE_NOOP("QObject", "Admin busy: action already in progress."); break;
    case -2: text = QT_TRANSLATE_NOOP("QObject", "Unknown admin session"); break;
    case -1: text = QT_TRANSLATE_NOOP("QObject", "Illegal admin request."); break;
    default:
        return QCoreApplication::translate("QObject", "Internal error (%1).").arg(code);
    }
    return QCoreApplication::translate("QObject", text);
}
