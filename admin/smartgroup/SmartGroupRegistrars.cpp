#include "admin/smartgroup/SmartGroupRegistrars.h"

#include "admin/smartgroup/ExpressionFieldRegistry.h"
#include "admin/smartgroup/ExpressionFields.h"
#include "admin/smartgroup/ExpressionOperators.h"
#include "admin/smartgroup/LogicalOperators.h"
#include "admin/smartgroup/RuleOperatorRegistry.h"

#include <QCoreApplication>

// ---- the registries' storage ----------------------------------------------------------------

template <typename T>
QMap<typename T::Type, typename RuleOperatorRegistry<T>::Info>& RuleOperatorRegistry<T>::operatorMap()
{
    static QMap<typename T::Type, Info> m;
    return m;
}

template <typename T>
QMap<QString, typename RuleOperatorRegistry<T>::Info>& RuleOperatorRegistry<T>::operatorNameMap()
{
    static QMap<QString, Info> m;
    return m;
}

template class RuleOperatorRegistry<ExpressionOperator>;
template class RuleOperatorRegistry<LogicalOperator>;

QMap<ExpressionField::Type, ExpressionFieldRegistry::Info>& ExpressionFieldRegistry::fieldMap()
{
    static QMap<ExpressionField::Type, Info> map;
    return map;
}

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

// ---- registrars, in registration order ------------------------------------------------------
// Static initialisation runs them in the order they are defined in this one file.

class OperatorInOperatorRegistrar {
public:
    OperatorInOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorInOperator>(
            ExpressionOperator::In, QStringLiteral("in"), translated("in"));
    }
};
static OperatorInOperatorRegistrar s__OperatorIn__operatorRegistrar;

class OperatorEqualOperatorRegistrar {
public:
    OperatorEqualOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorEqualOperator>(
            ExpressionOperator::Is, QStringLiteral("is"), translated("equals"));
    }
};
static OperatorEqualOperatorRegistrar s__OperatorEqual__operatorRegistrar;

class OperatorContainsOperatorRegistrar {
public:
    OperatorContainsOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorContainsOperator>(
            ExpressionOperator::Contains, QStringLiteral("contains"), translated("contains"));
    }
};
static OperatorContainsOperatorRegistrar s__OperatorContains__operatorRegistrar;

class OperatorBeginsWithOperatorRegistrar {
public:
    OperatorBeginsWithOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorBeginsWithOperator>(
            ExpressionOperator::Begins, QStringLiteral("begins"), translated("begins with"));
    }
};
static OperatorBeginsWithOperatorRegistrar s__OperatorBeginsWith__operatorRegistrar;

class OperatorEndsWithOperatorRegistrar {
public:
    OperatorEndsWithOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorEndsWithOperator>(
            ExpressionOperator::Ends, QStringLiteral("ends"), translated("ends with"));
    }
};
static OperatorEndsWithOperatorRegistrar s__OperatorEndsWith__operatorRegistrar;

class OperatorLessThanOperatorRegistrar {
public:
    OperatorLessThanOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorLessThanOperator>(
            ExpressionOperator::Less, QStringLiteral("<"), translated("less than"));
    }
};
static OperatorLessThanOperatorRegistrar s__OperatorLessThan__operatorRegistrar;

class OperatorGreaterThanOperatorRegistrar {
public:
    OperatorGreaterThanOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorGreaterThanOperator>(
            ExpressionOperator::Greater, QStringLiteral(">"), translated("greater than"));
    }
};
static OperatorGreaterThanOperatorRegistrar s__OperatorGreaterThan__operatorRegistrar;

class OperatorLessThanOrEqualOperatorRegistrar {
public:
    OperatorLessThanOrEqualOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorLessThanOrEqualOperator>(
            ExpressionOperator::LessOrEqual, QStringLiteral("<="), translated("less than or equal"));
    }
};
static OperatorLessThanOrEqualOperatorRegistrar s__OperatorLessThanOrEqual__operatorRegistrar;

class OperatorGreaterThanOrEqualOperatorRegistrar {
public:
    OperatorGreaterThanOrEqualOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorGreaterThanOrEqualOperator>(
            ExpressionOperator::GreaterOrEqual, QStringLiteral(">="), translated("greater than or equal"));
    }
};
static OperatorGreaterThanOrEqualOperatorRegistrar s__OperatorGreaterThanOrEqual__operatorRegistrar;

class OperatorNotInOperatorRegistrar {
public:
    OperatorNotInOperatorRegistrar()
    {
        RuleOperatorRegistry<ExpressionOperator>::registerOperator<OperatorNotInOperator>(
            ExpressionOperator::NotIn, QStringLiteral("in_not"), translated("not in"));
    }
};
static OperatorNotInOperatorRegistrar s__OperatorNotIn__operatorRegistrar;

class ClientNameFieldRegistrar {
public:
    ClientNameFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<ClientNameField>(ExpressionField::ClientName, QStringLiteral("client_name"),
                                                          translated("Client Name"), false);
    }
};
static ClientNameFieldRegistrar s__ClientName__fieldRegistrar;

class ClientCommentFieldRegistrar {
public:
    ClientCommentFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<ClientCommentField>(ExpressionField::ClientComment, QStringLiteral("client_comment"),
                                                          translated("Client Comment"), false);
    }
};
static ClientCommentFieldRegistrar s__ClientComment__fieldRegistrar;

class ClientOSPlatformFieldRegistrar {
public:
    ClientOSPlatformFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<ClientOSPlatformField>(ExpressionField::ClientPlatform, QStringLiteral("client_platform"),
                                                          translated("Client OS Platform"), false);
    }
};
static ClientOSPlatformFieldRegistrar s__ClientOSPlatform__fieldRegistrar;

class ClientIPAddressFieldRegistrar {
public:
    ClientIPAddressFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<ClientIPAddressField>(ExpressionField::ClientIP, QStringLiteral("client_ip"),
                                                          translated("Client IP Address"), false);
    }
};
static ClientIPAddressFieldRegistrar s__ClientIPAddress__fieldRegistrar;

class ClientIPSubnetFieldRegistrar {
public:
    ClientIPSubnetFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<ClientIPSubnetField>(ExpressionField::ClientSubnet, QStringLiteral("client_subnet"),
                                                          translated("Client IP Subnet"), false);
    }
};
static ClientIPSubnetFieldRegistrar s__ClientIPSubnet__fieldRegistrar;

class ComputerFromUserFieldRegistrar {
public:
    ComputerFromUserFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<ComputerFromUserField>(ExpressionField::LdapUser, QStringLiteral("ldap_user"),
                                                          translated("LDAP User"), false);
    }
};
static ComputerFromUserFieldRegistrar s__ComputerFromUser__fieldRegistrar;

class Inventory9xFieldRegistrar {
public:
    Inventory9xFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<Inventory9xField>(ExpressionField::LegacyInventory, QStringLiteral("legacy_inventory"),
                                                          translated("Old Inventory (9.x)"), true);
    }
};
static Inventory9xFieldRegistrar s__Inventory9x__fieldRegistrar;

class LDComputerFieldRegistrar {
public:
    LDComputerFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<LDComputerField>(ExpressionField::LdapComputer, QStringLiteral("ldap_computer"),
                                                          translated("LDAP Computer"), false);
    }
};
static LDComputerFieldRegistrar s__LDComputer__fieldRegistrar;

class IOSDeviceTypeFieldRegistrar {
public:
    IOSDeviceTypeFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<IOSDeviceTypeField>(ExpressionField::IOSDeviceType, QStringLiteral("ios_device_type"),
                                                          translated("iOS Device Type"), false);
    }
};
static IOSDeviceTypeFieldRegistrar s__IOSDeviceType__fieldRegistrar;

class IntegratedInventoryFieldRegistrar {
public:
    IntegratedInventoryFieldRegistrar()
    {
        ExpressionFieldRegistry::registerField<IntegratedInventoryField>(ExpressionField::Inventory, QStringLiteral("inventory"),
                                                          translated("Report"), false);
    }
};
static IntegratedInventoryFieldRegistrar s__IntegratedInventory__fieldRegistrar;

class OperatorOrOperatorRegistrar {
public:
    OperatorOrOperatorRegistrar()
    {
        RuleOperatorRegistry<LogicalOperator>::registerOperator<OperatorOrOperator>(
            LogicalOperator::Any, QStringLiteral("any"), translated("Any"));
    }
};
static OperatorOrOperatorRegistrar s__OperatorOr__operatorRegistrar;

class OperatorAndOperatorRegistrar {
public:
    OperatorAndOperatorRegistrar()
    {
        RuleOperatorRegistry<LogicalOperator>::registerOperator<OperatorAndOperator>(
            LogicalOperator::All, QStringLiteral("all"), translated("All"));
    }
};
static OperatorAndOperatorRegistrar s__OperatorAnd__operatorRegistrar;

bool registerSmartGroupKinds()
{
    return RuleOperatorRegistry<ExpressionOperator>::operatorMap().size() == 10
        && ExpressionFieldRegistry::fieldMap().size() == 10
        && RuleOperatorRegistry<LogicalOperator>::operatorMap().size() == 2;
}
