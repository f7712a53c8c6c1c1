#include "support/Unprivileged.h"

#include "../core/foundation/ChildRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace hxtest {

bool runAsNobodyWhenRoot()
{
    if (::geteuid() != 0)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                     QString::fromUtf8(test->name()));
    const ChildResult child = runThisBinary(name, {}, true);
    EXPECT_TRUE(child.finished && !child.crashed && child.exitCode == 0)
        << "the unprivileged run failed:\n" << child.out.toStdString() << child.err.toStdString();
    // A filter that matched nothing would pass without checking anything.
    EXPECT_TRUE(child.out.contains("[  PASSED  ] 1 test")) << child.out.toStdString();
    return true;
}

} // namespace hxtest
