#include "core/platform/PrinterPolicyUtility.h"

#include "core/foundation/Logger.h"
#include "core/platform/PlatformServices.h"

#include <QUrl>

#include <cups/cups.h>

void PrinterPolicyUtility::getCupsPrinters(QMap<QString, gpb_policies::CupsPrinter>& printers)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        if (dest.name == nullptr)
            continue;
        gpb_policies::CupsPrinter printer;
        printer.set_name(dest.name);
        if (dest.instance != nullptr)
            printer.set_instance(dest.instance);
        printer.set_is_default(dest.is_default != 0);
        printer.set_num_options(uint32_t(dest.num_options));
        for (int o = 0; o < dest.num_options; ++o) {
            gpb_policies::CupsPrinterOption* option = printer.add_options();
            option->set_name(dest.options[o].name != nullptr ? dest.options[o].name : "");
            option->set_value(dest.options[o].value != nullptr ? dest.options[o].value : "");
        }
        printers.insert(QString::fromLocal8Bit(dest.name), printer);
    }
    cupsFreeDests(count, dests);
}

void PrinterPolicyUtility::openPrefPane()
{
    const QString pane = QStringLiteral("/System/Library/PreferencePanes/PrintAndFax.prefPane");
    if (!HX::platformServices().openUrl(QUrl::fromLocalFile(pane)))
        LOG_DEBUG("[%1] could not open %2", "openPrefPane", pane);
}
