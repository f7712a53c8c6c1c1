// Linux answers of the font catalog: fontconfig's configured fonts are the fonts the system
// makes available; the search walks the font folders of the system and of every home folder
// below the system root (fonts there that fontconfig does not configure count as found, not
// enabled); FreeType opens the faces and reads their name table (version 5, manufacturer 8,
// designer 9), and the MIME database names the file type.

#include "core/platform/FontCatalog.h"

#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>

#include <algorithm>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

namespace HX {
namespace {

// One FreeType library per call: a library object must not be shared between threads.
class FreeType {
public:
    FreeType()
    {
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }
    ~FreeType()
    {
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    FT_Face open(const QString& path, FT_Long index) const
    {
        FT_Face face = nullptr;
        if (m_library == nullptr || FT_New_Face(m_library, QFile::encodeName(path).constData(), index, &face) != 0)
            return nullptr;
        return face;
    }

private:
    FT_Library m_library = nullptr;
};

// A name of the face's name table: Windows Unicode in US English first, then Mac Roman.
QString sfntName(FT_Face face, FT_UShort nameId)
{
    QString mac;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId)
            continue;
        if (name.platform_id == 3 && (name.encoding_id == 1 || name.encoding_id == 10) && name.language_id == 0x409) {
            QString text;
            for (FT_UInt k = 0; k + 1 < name.string_len; k += 2)
                text.append(QChar(char16_t((name.string[k] << 8) | name.string[k + 1])));
            return text;
        }
        if (name.platform_id == 1 && name.encoding_id == 0 && name.language_id == 0 && mac.isNull())
            mac = QString::fromLatin1(reinterpret_cast<const char*>(name.string), qsizetype(name.string_len));
    }
    return mac;
}

bool looksLikeFont(const QMimeDatabase& mime, const QString& path)
{
    return mime.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().contains(QLatin1String("font"));
}

class LinuxFontCatalog : public FontCatalog {
public:
    std::vector<FontDescriptor> availableFonts() override
    {
        std::vector<FontDescriptor> fonts;
        // A configuration of its own per call: it reads the environment's configuration now.
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (config == nullptr)
            return fonts;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, static_cast<char*>(nullptr));
        FcFontSet* set = FcFontList(config, pattern, objects);
        if (set != nullptr) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                fonts.push_back({QFile::decodeName(reinterpret_cast<const char*>(file)), index});
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
        // fontconfig's order follows its caches; a fixed order keeps unchanged fonts unchanged.
        std::sort(fonts.begin(), fonts.end(), [](const FontDescriptor& a, const FontDescriptor& b) {
            return a.path != b.path ? a.path < b.path : a.faceIndex < b.faceIndex;
        });
        return fonts;
    }

    FontFileSearch searchFontFiles() override
    {
        QStringList folders = {systemPath(QStringLiteral("/usr/share/fonts")),
                               systemPath(QStringLiteral("/usr/local/share/fonts"))};
        QStringList homes = {systemPath(QStringLiteral("/root"))};
        for (const QString& home :
             QDir(systemPath(QStringLiteral("/home"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            homes.append(systemPath(QStringLiteral("/home/")) + home);
        for (const QString& home : homes) {
            folders.append(home + QStringLiteral("/.fonts"));
            folders.append(home + QStringLiteral("/.local/share/fonts"));
        }
        FontFileSearch search;
        const QMimeDatabase mime;
        for (const QString& folder : folders) {
            // Links are not followed: a user's link must not lead the search elsewhere.
            QStringList found;
            QDirIterator it(folder, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (looksLikeFont(mime, path))
                    found.append(path);
            }
            found.sort();
            search.paths.append(found);
        }
        return search;
    }

    std::vector<FontDescriptor> descriptorsOfFile(const QString& path) override
    {
        std::vector<FontDescriptor> faces;
        const FreeType library;
        FT_Face face = library.open(path, -1);
        if (face == nullptr)
            return faces;
        for (FT_Long i = 0; i < face->num_faces; ++i)
            faces.push_back({path, int(i)});
        FT_Done_Face(face);
        return faces;
    }

    std::optional<FontFace> createFont(const FontDescriptor& descriptor) override
    {
        const FreeType library;
        FT_Face face = library.open(descriptor.path, descriptor.faceIndex);
        if (face == nullptr)
            return std::nullopt;
        FontFace names;
        if (face->family_name != nullptr)
            names.familyName = QString::fromUtf8(face->family_name);
        if (FT_IS_SFNT(face)) {
            names.versionName = sfntName(face, TT_NAME_ID_VERSION_STRING);
            names.manufacturerName = sfntName(face, TT_NAME_ID_MANUFACTURER);
            names.designerName = sfntName(face, TT_NAME_ID_DESIGNER);
        }
        FT_Done_Face(face);
        return names;
    }

    QString localizedTypeDescription(const QString& path) override
    {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchDefault);
        if (!type.isValid() || type.isDefault())
            return QString();
        return type.comment();
    }
};

} // namespace

FontCatalog& nativeFontCatalog()
{
    static LinuxFontCatalog catalog;
    return catalog;
}

} // namespace HX
