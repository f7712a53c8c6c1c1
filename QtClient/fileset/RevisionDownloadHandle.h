#pragma once
// The revision a download of the server link fetches the files of (QtClient/server/
// RevisionDownload.h), over the revision its owner holds under the ID: while a newer version is
// made from a held one, the download reads and reports as the held one. Null: the owner holds
// none, and the link fetches nothing.

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/server/RevisionDownload.h"

#include <QSharedPointer>

namespace HX {

class RevisionDownloadHandle final : public DownloadedRevision {
public:
    RevisionDownloadHandle(uint revisionId, QSharedPointer<FilesetContainer> held);
    // The revision that `revision`'s owner holds under its ID.
    static RevisionDownloadHandle heldFor(const FilesetContainer& revision);

    quint32 revisionId() const override { return m_revisionId; }
    std::optional<RevisionDownload> view() const override;
    FilesToFetch files() const override;
    std::vector<quint32> linkMatchingActiveCopies() override;
    void setStatus(FilesetStatusValue status, float progress) override;
    void showOnPortal(const QString& text, double fraction) override;

private:
    uint m_revisionId;
    QSharedPointer<FilesetContainer> m_held;
};

} // namespace HX
