#pragma once
// Reports the installed font files: first the fonts the system makes available (enabled), then
// font files found anywhere else on the computer (not enabled), one record per file. A pooled
// scanner.

#include "core/inventory/InventoryScanner.h"
#include "core/platform/FontCatalog.h"

#include "model/HXIFont.h"
#include "model/JsonObjectList.h"

#include <QSet>
#include <QString>

#include <vector>

class FontScanner : public InventoryScanner {
public:
    explicit FontScanner(QObject* parent = nullptr);
    ~FontScanner() override;

    HXIMacOSClient runScanner() override;
    JsonObjectList<HXIFont> platformSpecificGatherFonts();

private:
    // Appends a record for each descriptor whose file is not reported yet and whose font can
    // be made; `reported` spans both passes.
    static void processDescriptors(const std::vector<HX::FontDescriptor>& descriptors, bool enabled,
                                   QSet<QString>& reported, JsonObjectList<HXIFont>& fonts);
};
