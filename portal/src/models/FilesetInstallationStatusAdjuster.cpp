/*
 * Hands out one status object per revision id, so that callers asking for the same id share its
 * state.
 */
#include "portal/src/models/FilesetInstallationStatusAdjuster.h"

std::shared_ptr<FilesetInstallationStatusModel> FilesetInstallationStatusAdjuster::installationStatus(qint64 revisionId)
{
    // A reference is needed: an unknown id inserts a null pointer, and the assignment below must
    // fill that entry in the hash.
    auto& model = m_models[revisionId];
    if (!model)
        model = std::make_shared<FilesetInstallationStatusModel>();
    return model;
}
