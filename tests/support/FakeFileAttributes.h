#pragma once
// File attributes for tests: only the items the test describes exist; every other path reads
// as missing. Installed while it lives (construct with install = false to use it directly),
// putting back what was installed before. Set it up before the code under test runs; queries
// may then come from any thread.

#include "core/platform/FileAttributes.h"

#include <QMap>

#include <mutex>

namespace hxtest {

class FakeFileAttributes : public HX::FileAttributes {
public:
    struct Item {
        HX::FileStatus status;
        std::optional<uint32_t> flags;
        QByteArray finderInfo; // empty: the item reads as having zeros
        bool extensionHidden = false;
        uint64_t resourceForkSize = 0;
    };

    explicit FakeFileAttributes(bool install = true);
    ~FakeFileAttributes() override;

    void setItem(const QString& path, const Item& item);
    // A regular file (mode 0100644) of that size, owned by uid and gid.
    void addFile(const QString& path, uint64_t size, unsigned uid = 0, unsigned gid = 0);
    // A folder (mode 040755) owned by uid and gid.
    void addFolder(const QString& path, unsigned uid = 0, unsigned gid = 0);

    // The item as it stands now (after any setter); no value for a path never described.
    std::optional<Item> item(const QString& path) const;
    // Setters on a described item change it and succeed; on any other path they fail. Each
    // setter may be made to fail for every path.
    void setWritesFail(bool fail);

    std::optional<HX::FileStatus> status(const QString& path) override;
    bool setBirthTime(const QString& path, int64_t seconds) override;
    std::optional<uint32_t> bsdFlags(const QString& path) override;
    bool setBsdFlags(const QString& path, uint32_t flags) override;
    QByteArray finderInfo(const QString& path) override;
    bool setFinderInfo(const QString& path, const QByteArray& info) override;
    bool extensionHidden(const QString& path) override;
    bool setFileManagerAttributes(const QString& path, bool extensionHidden, bool immutable) override;
    uint64_t resourceForkSize(const QString& path) override;

private:
    template <typename Change>
    bool change(const QString& path, Change&& apply);

    bool m_installed;
    HX::FileAttributes* m_previous = nullptr;
    mutable std::mutex m_mutex;
    QMap<QString, Item> m_items;
    bool m_writesFail = false;
};

} // namespace hxtest
