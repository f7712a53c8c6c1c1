#pragma once
// The content-caching tool, run through a process launcher.

#include <QList>
#include <QString>

namespace HX {

class ProcessLauncher;

class ContentCachingManagerUtility {
public:
    // The launcher must outlive this object.
    explicit ContentCachingManagerUtility(ProcessLauncher& launcher);

    // Runs the tool with arguments (input, when not empty, goes to its standard input) and
    // returns its standard output. When it does not finish in time, ok (if given) becomes
    // false and the result is empty with emptyOnFailure, else what it wrote until then.
    QString utilityCommand(const QList<QString>& arguments, bool* ok, const QString& input, int timeoutMs,
                           bool emptyOnFailure) const;
    // Whether content caching is activated ("-j isActivated"); false when the tool failed.
    bool isActivated(bool* ok) const;

private:
    ProcessLauncher& m_launcher;
};

class ContentCachingHelpers {
public:
    // isActivated over the installed process launcher, true only when the query worked as well.
    static bool isContentCachingActivated();
};

} // namespace HX
