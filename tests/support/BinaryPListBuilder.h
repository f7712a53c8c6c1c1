#pragma once
// Builds binary property lists object by object, including malformed ones, for the
// binary reader's tests.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace hxtest {

class BinaryPListBuilder {
public:
    // Each add returns the object's index. Raw objects are written as given.
    int addRaw(const QByteArray& bytes);
    int addBool(bool value);
    int addInt(std::uint64_t value, int width);     // width 1, 2, 4 or 8
    int addAscii(const QByteArray& text);
    int addUtf16(const QString& text);
    int addData(const QByteArray& bytes);
    int addUid(std::uint64_t value, int width);
    // References are object indexes; they may be out of range or point forward.
    int addArray(const QList<std::uint64_t>& references);
    int addDict(const QList<std::uint64_t>& keys, const QList<std::uint64_t>& values);
    // Changes an object after the fact (for cycles).
    void replace(int index, const QByteArray& bytes) { m_objects[index] = bytes; }
    QByteArray array(const QList<std::uint64_t>& references) const;
    QByteArray dict(const QList<std::uint64_t>& keys, const QList<std::uint64_t>& values) const;

    int referenceSize = 1;
    int offsetSize = 0;    // 0: the smallest that fits
    // Trailer fields; the defaults are filled in by build() when left at max.
    std::uint64_t objectCount = UINT64_MAX;
    std::uint64_t offsetTableOffset = UINT64_MAX;

    QByteArray build(std::uint64_t topObject) const;

private:
    QByteArray marker(unsigned kind, std::uint64_t count) const;
    QByteArray reference(std::uint64_t index) const;

    QList<QByteArray> m_objects;
};

QByteArray bigEndian(std::uint64_t value, int width);

} // namespace hxtest
