#pragma once
// The reboot part of a ControllerState, read from the same JSON object (its keys are not nested).

#include <QJsonObject>
#include <QString>

#include <limits>
#include <optional>

struct RebootStatus {
    // Seconds since the epoch; this value means no deadline.
    static constexpr qint64 kNoDeadline = std::numeric_limits<qint64>::max();

    std::optional<bool> shouldReboot;
    std::optional<QString> statusText;
    std::optional<double> progress;
    std::optional<QString> message;
    std::optional<QString> messageDetail;
    qint64 softRebootDeadline = kNoDeadline;
    qint64 forcedRebootDeadline = kNoDeadline;
    bool rebootInstallRunning = false;

    static RebootStatus fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const RebootStatus&) const = default;

    // Each asked against the portal's clock at the moment of the call.
    bool pastSoftDeadline() const;
    bool pastForcedDeadline() const;
    bool pastDeadline() const;
    bool deadlineIsForced() const;
};
