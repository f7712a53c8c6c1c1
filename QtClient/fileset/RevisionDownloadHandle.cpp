/*
 * Lets a download read from and report to the revision its owner holds, with empty results and no
 * action when there is none. The shared pointer taken in heldFor keeps that revision alive as long
 * as the handle. Portal text goes one step further, to the held revision's own owner.
 */
#include "QtClient/fileset/RevisionDownloadHandle.h"

#include "QtClient/fileset/File.h"
#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/fileset/ServerLinkViews.h"

namespace HX {

RevisionDownloadHandle::RevisionDownloadHandle(uint revisionId, QSharedPointer<FilesetContainer> held)
    : m_revisionId(revisionId)
    , m_held(std::move(held))
{ }

RevisionDownloadHandle RevisionDownloadHandle::heldFor(const FilesetContainer& revision)
{
    // Without an owner the handle holds nothing but still carries the ID.
    return {revision.revisionId, revision.catalog ? revision.catalog->heldRevision(revision.revisionId) : nullptr};
}

std::optional<RevisionDownload> RevisionDownloadHandle::view() const
{
    if (!m_held)
        return std::nullopt;
    return revisionDownloadView(*m_held);
}

FilesToFetch RevisionDownloadHandle::files() const { return m_held ? filesToFetch(m_held->files) : FilesToFetch(); }

std::vector<quint32> RevisionDownloadHandle::linkMatchingActiveCopies()
{
    std::vector<quint32> linked;
    if (!m_held)
        return linked;
    for (const auto& [id, file] : m_held->files) {
        // makeHardLink is tried only after an exact match; an ID is returned only when both
        // succeed.
        if (file->activeFileDataMatchesExactly() && file->makeHardLink())
            linked.push_back(id);
    }
    return linked;
}

void RevisionDownloadHandle::setStatus(FilesetStatusValue status, float progress)
{
    if (m_held)
        m_held->setStatus(status, progress);
}

void RevisionDownloadHandle::showOnPortal(const QString& text, double fraction)
{
    RevisionOwner* owner = m_held ? m_held->catalog : nullptr;
    if (!owner)
        return;
    owner->setGuiText(text);
    owner->setGuiProgress(fraction);
}

} // namespace HX
