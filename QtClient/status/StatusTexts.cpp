/*
 * Supplies translated status texts; running() keeps the translation of its first call for the life
 * of the process, while the others translate on each call and so follow a translator installed
 * later.
 */
#include "QtClient/status/StatusTexts.h"

#include <QCoreApplication>

namespace HX {

QString StatusTexts::running()
{
    static const QString text = QCoreApplication::translate("HX::MainController", "Running...");
    return text;
}

QString StatusTexts::archived() { return QCoreApplication::translate("HX::MainController", "Client is archived."); }
QString StatusTexts::blocked() { return QCoreApplication::translate("HX::MainController", "Blocked by local restriction"); }
QString StatusTexts::installing() { return QCoreApplication::translate("HX::MainController", "Installing %1"); }

} // namespace HX
