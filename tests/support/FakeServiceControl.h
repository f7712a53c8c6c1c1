#pragma once
// A service manager for tests: keeps a running flag per label, records every command as
// "<operation> <label>" and answers from the flags unless a test scripted an answer.
// Installed while it lives. Calls may come from any thread.

#include "core/platform/ServiceControl.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace hxtest {

class FakeServiceControl : public HX::ServiceControl {
public:
    static HX::ServiceCommandResult exited(int exitCode, const QByteArray& standardError = {});
    static HX::ServiceCommandResult hung();

    FakeServiceControl();
    ~FakeServiceControl() override;

    void setRunning(const QString& label, bool running);
    bool isRunning(const QString& label) const;
    // Answers for "<operation> <label>" in turn; the last one repeats. Scripted answers change
    // no running flag, except that a succeeding start-type command still marks the label running.
    void script(const QString& operation, const QString& label, const QList<HX::ServiceCommandResult>& answers);
    QStringList commands() const;

    HX::ServiceCommandResult query(const QString& label, int timeoutMs) override;
    HX::ServiceCommandResult unload(const QString& label, int timeoutMs) override;
    HX::ServiceCommandResult kickstart(const QString& label, int timeoutMs) override;
    HX::ServiceCommandResult load(const QString& label, int timeoutMs) override;
    HX::ServiceCommandResult start(const QString& label, int timeoutMs) override;

private:
    std::optional<HX::ServiceCommandResult> scripted(const QString& key);
    HX::ServiceCommandResult starting(const QString& operation, const QString& label);

    mutable std::mutex m_mutex;
    QMap<QString, bool> m_running;
    QMap<QString, QList<HX::ServiceCommandResult>> m_script;
    QStringList m_commands;
};

} // namespace hxtest
