// Stored smart groups come from the server's database and from imported definitions: feed
// arbitrary bytes to the reader (JSON or the legacy stream, by the first byte), then save what
// it built, read that again and evaluate it once.
#include "FuzzSupport.h"

#include "admin/smartgroup/ExpressionBuilder.h"
#include "admin/smartgroup/Rule.h"

#include <QByteArray>
#include <QSharedPointer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A detached copy, so that a read past the end is caught by the address sanitizer.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QSharedPointer<Rule> rule(Rule::constructFromByteArray(bytes, false));
    if (!rule)
        return 0;
    const QSharedPointer<Rule> again(Rule::constructFromByteArray(rule->storeToByteArray(), true));
    ExpressionBuilder builder;
    builder.buildEvaluator(again ? again : rule);
    const ExpressionEvaluationData evaluation;
    const PerUserExpressionData user;
    (void)builder.matches(&evaluation, &user);
    return 0;
}
