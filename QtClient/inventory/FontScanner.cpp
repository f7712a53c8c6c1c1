#include "QtClient/inventory/FontScanner.h"

#include "core/foundation/Logger.h"

#include <QFileInfo>

FontScanner::FontScanner(QObject* parent)
    : InventoryScanner(parent)
{
}

FontScanner::~FontScanner()
{
    waitForScan();
}

HXIMacOSClient FontScanner::runScanner()
{
    HXIMacOSClient record;
    record.setFonts(platformSpecificGatherFonts());
    return record;
}

JsonObjectList<HXIFont> FontScanner::platformSpecificGatherFonts()
{
    HX::FontCatalog& catalog = HX::fontCatalog();
    JsonObjectList<HXIFont> fonts;
    QSet<QString> reported;
    processDescriptors(catalog.availableFonts(), true, reported, fonts);

    const HX::FontFileSearch search = catalog.searchFontFiles();
    switch (search.status) {
    case HX::FontFileSearch::Status::QueryNotCreated:
        LOG_FATAL("Could not create spotlight query for fonts");
        return fonts;
    case HX::FontFileSearch::Status::ScopeNotCreated:
        LOG_FATAL("Could not create spotlight query scope for fonts");
        return fonts;
    case HX::FontFileSearch::Status::NotExecuted:
        LOG_FATAL("Could not execute spotlight query for fonts");
        return fonts;
    case HX::FontFileSearch::Status::Done:
        break;
    }
    for (const QString& path : search.paths) {
        if (path.isEmpty())
            continue;
        processDescriptors(catalog.descriptorsOfFile(path), false, reported, fonts);
    }
    return fonts;
}

void FontScanner::processDescriptors(const std::vector<HX::FontDescriptor>& descriptors, bool enabled,
                                     QSet<QString>& reported, JsonObjectList<HXIFont>& fonts)
{
    HX::FontCatalog& catalog = HX::fontCatalog();
    for (const HX::FontDescriptor& descriptor : descriptors) {
        if (descriptor.path.isEmpty() || reported.contains(descriptor.path))
            continue;
        // Before the font is made: a file whose font cannot be made is not tried again.
        reported.insert(descriptor.path);
        const std::optional<HX::FontFace> face = catalog.createFont(descriptor);
        if (!face)
            continue;
        HXIFont font;
        font.setPath(descriptor.path);
        font.setValid(true);
        font.setEnabled(enabled);
        const QString kind = catalog.localizedTypeDescription(descriptor.path);
        if (!kind.isNull())
            font.setKind(kind);
        font.setName(QFileInfo(descriptor.path).fileName());
        if (!face->familyName.isNull())
            font.setFamily(face->familyName);
        if (!face->versionName.isNull())
            font.setVersion(face->versionName);
        if (!face->manufacturerName.isNull())
            font.setVendor(face->manufacturerName);
        else if (!face->designerName.isNull())
            font.setVendor(face->designerName);
        fonts.push_back(font);
    }
}
