#pragma once
// A font catalog for tests: the fonts the system makes available, the search's outcome, the
// faces of each file and what opening a face gives, all set here. Installed while it lives
// (construct with install = false to use it directly). The values are not locked: set them
// before the scan runs.

#include "core/platform/FontCatalog.h"

#include <QHash>
#include <QPair>

namespace hxtest {

class FakeFontCatalog : public HX::FontCatalog {
public:
    explicit FakeFontCatalog(bool install = true);
    ~FakeFontCatalog() override;

    std::vector<HX::FontDescriptor> available;
    HX::FontFileSearch search;
    QHash<QString, std::vector<HX::FontDescriptor>> filesFaces;
    // Keyed by path and face index; absent: the font cannot be made.
    QHash<QPair<QString, int>, HX::FontFace> faces;
    QHash<QString, QString> kinds;

    std::vector<HX::FontDescriptor> availableFonts() override { return available; }
    HX::FontFileSearch searchFontFiles() override { return search; }
    std::vector<HX::FontDescriptor> descriptorsOfFile(const QString& path) override { return filesFaces.value(path); }
    std::optional<HX::FontFace> createFont(const HX::FontDescriptor& descriptor) override;
    QString localizedTypeDescription(const QString& path) override { return kinds.value(path); }

    // Faces asked to be opened, in order.
    QList<QPair<QString, int>> opened;

private:
    bool m_installed;
};

} // namespace hxtest
