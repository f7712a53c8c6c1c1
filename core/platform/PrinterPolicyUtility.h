#pragma once
// The printers CUPS knows for this machine, as the printer policy reports them, and the
// system's printer settings.

#include "halvex/hx_gpb/HXPolicyMessages.pb.h"

#include <QMap>
#include <QString>

class PrinterPolicyUtility {
public:
    // Adds every named destination of the CUPS server (and the user's instances of them) to
    // printers, under the destination's name: of several instances of one printer the last
    // listed stays. Entries already there under other names are kept. The PPD is not read.
    static void getCupsPrinters(QMap<QString, gpb_policies::CupsPrinter>& printers);
    // Opens the system's printer settings.
    static void openPrefPane();
};
