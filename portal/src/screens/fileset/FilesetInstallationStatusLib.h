#pragma once
// The fileset-installation-status library: the error status lists, the short error texts of the
// catalogue entry and the details screen, and the texts and retry rule of the failure dialogs.
// The texts are in the portal's language. Asking for a status that is no error is a fault of
// the caller and throws std::logic_error("Unexpected installation error status <name>").

#include "portal/src/models/FilesetModelBase.h"
#include "portal/src/utils/Translate.h"

#include <QList>
#include <QVariantMap>

#include <optional>

const QList<FilesetStatus>& installErrorStatuses();
const QList<FilesetStatus>& allErrorStatuses();

// {"title", "description"} and, for the App Store user statuses, "note".
QVariantMap getErrorMessage(const FilesetModelBase& fileset, const Translate& translate);

// Whether the failure dialog offers Try Again.
bool isRetryStatus(const FilesetModelBase& fileset);

QString getInstallationErrorMessage(const FilesetInstallationStatusModel& statusModel,
                                    const std::optional<FilesetInstallability>& installability,
                                    const std::optional<FilesetInstallability>& uninstallability,
                                    const Translate& translate);
QString getInstallationErrorMessage(const FilesetModelBase& fileset, const Translate& translate);

// One of the two dependency problems of a fileset.
bool hasDependencyProblem(const FilesetModelBase& fileset);
