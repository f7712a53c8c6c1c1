// Prints the smart-group registries of a program linked and started exactly like hxcld (the
// static core library through hxclient, the daemon's start-up call), one line per entry:
// "expression|logical|field <number> <name> <display name>".
#include "admin/smartgroup/ExpressionFieldRegistry.h"
#include "admin/smartgroup/RuleOperatorRegistry.h"
#include "core/startup/Startup.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    initMetaTypesAndNetworkLayer(true, QSslSocket::AutoVerifyPeer);
    QTextStream out(stdout);
    for (auto it = RuleOperatorRegistry<ExpressionOperator>::operatorMap().cbegin();
         it != RuleOperatorRegistry<ExpressionOperator>::operatorMap().cend(); ++it)
        out << "expression " << int(it.key()) << ' ' << it->name << ' ' << it->displayName << '\n';
    for (auto it = ExpressionFieldRegistry::fieldMap().cbegin(); it != ExpressionFieldRegistry::fieldMap().cend(); ++it)
        out << "field " << int(it.key()) << ' ' << it->name << ' ' << it->displayName << '\n';
    for (auto it = RuleOperatorRegistry<LogicalOperator>::operatorMap().cbegin();
         it != RuleOperatorRegistry<LogicalOperator>::operatorMap().cend(); ++it)
        out << "logical " << int(it.key()) << ' ' << it->name << ' ' << it->displayName << '\n';
    return 0;
}
