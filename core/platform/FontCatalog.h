#pragma once
// What the font scanner asks of the system: the fonts it makes available, a search for font
// files anywhere on the computer, the faces a font file holds, and the names a face carries.
// Production code uses the native implementation; tests install a fake.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace HX {

// One face the system describes: its file (empty when the description names none) and its
// position in that file.
struct FontDescriptor {
    QString path;
    int faceIndex = 0;
};

// The names of an opened face; a null string where the face carries none.
struct FontFace {
    QString familyName;
    QString versionName;
    QString manufacturerName;
    QString designerName;
};

struct FontFileSearch {
    // Where a search that could not run stopped.
    enum class Status { Done, QueryNotCreated, ScopeNotCreated, NotExecuted };
    Status status = Status::Done;
    QStringList paths; // in the order found
};

// Implementations are safe to call from any thread.
class FontCatalog {
public:
    virtual ~FontCatalog() = default;

    // The fonts the system makes available to applications.
    virtual std::vector<FontDescriptor> availableFonts() = 0;
    // Font files anywhere on the computer.
    virtual FontFileSearch searchFontFiles() = 0;
    // The faces of one file, in order; empty when the file holds no font that can be read.
    virtual std::vector<FontDescriptor> descriptorsOfFile(const QString& path) = 0;
    // Opens the face; no value when no font can be made from it.
    virtual std::optional<FontFace> createFont(const FontDescriptor& descriptor) = 0;
    // The file's type in words for people ("TrueType font"); a null string when unknown.
    virtual QString localizedTypeDescription(const QString& path) = 0;
};

// The installed catalog: a test's fake, or else the native implementation.
FontCatalog& fontCatalog();
FontCatalog& nativeFontCatalog();
// Tests only: install a catalog (not owned; nullptr goes back to the native one).
void installFontCatalog(FontCatalog* catalog);

} // namespace HX
