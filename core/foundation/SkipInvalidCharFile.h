#pragma once
// A file whose reads hide control characters from the XML reader: every byte below 0x20
// other than tab, line feed and carriage return comes out as '?'. Writing, opening and
// positioning are those of QFile.

#include <QFile>

class SkipInvalidCharFile : public QFile {
public:
    using QFile::QFile;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
};
