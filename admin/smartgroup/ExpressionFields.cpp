#include "admin/smartgroup/ExpressionFields.h"

#include "admin/HashTaggedJsonQuery.h"
#include "admin/smartgroup/ExpressionEvaluationData.h"
#include "core/foundation/PlatformTools.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

const QList<ExpressionOperator::Type> kTextMatchOperators{ExpressionOperator::Is, ExpressionOperator::Contains,
                                                          ExpressionOperator::Begins, ExpressionOperator::Ends};

void appendConstants(QStringList& out, const QList<quint8>& constants)
{
    for (quint8 constant : constants)
        out.append(QString::number(constant));
}

} // namespace

QVariant ClientNameField::userValue(const PerUserExpressionData& user) const
{
    return user.clientName;
}

QVariant ClientCommentField::userValue(const PerUserExpressionData& user) const
{
    return user.clientComment;
}

ClientOSPlatformField::ClientOSPlatformField()
{
    for (const PlatformTools::SmartGroupPlatform& platform : PlatformTools::getSmartGroupDescriptionAndPlatformList()) {
        addOption(QVariant(int(platform.constant)), QString(QChar(char16_t(platform.constant))), platform.description,
                  platform.isObsolete ? Option::Hidden : Option::Visible);
    }
}

QVariant ClientOSPlatformField::transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData&,
                                                            const PerUserExpressionData&) const
{
    const quint8 c = static_cast<quint8>(value.toInt() & 0xff);
    QStringList constants;
    if (c == PlatformTools::windows()) {
        appendConstants(constants, PlatformTools::getWinPlatformConstants());
    } else if (c == PlatformTools::mac() || c == PlatformTools::macIntel() || c == PlatformTools::macPPC()
               || c == PlatformTools::macSilicon()) {
        if (c == PlatformTools::mac() || c == PlatformTools::macPPC())
            appendConstants(constants, PlatformTools::getMacPPCPlatformConstants());
        if (c == PlatformTools::mac() || c == PlatformTools::macIntel())
            appendConstants(constants, PlatformTools::getMacIntelPlatformConstants());
    } else {
        constants.append(value.toString());
    }
    return constants;
}

QVariant ClientOSPlatformField::userValue(const PerUserExpressionData& user) const
{
    if (!user.platformKnown)
        return false;
    return QString::number(user.platform);
}

QList<ExpressionOperator::Type> ClientIPAddressField::allowedOperators() const
{
    return kTextMatchOperators;
}

QVariant ClientIPAddressField::userValue(const PerUserExpressionData& user) const
{
    // Like the other fields, a value it does not know matches no rule.
    if (user.ipAddress.isNull())
        return false;
    return user.ipAddress.toString();
}

QList<ExpressionOperator::Type> ClientIPSubnetField::allowedOperators() const
{
    return kTextMatchOperators;
}

bool ClientIPSubnetField::isAllowedDataType(const ExpressionDataType& type) const
{
    return type == ExpressionDataType::String || type == ExpressionDataType::Ip;
}

QVariant ClientIPSubnetField::userValue(const PerUserExpressionData& user) const
{
    if (user.ipAddress.isNull())
        return false;
    QStringList parts = user.ipAddress.toString().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    parts.removeLast();
    // An address without dots (IPv6) has no such part: like an unknown address.
    if (parts.isEmpty())
        return false;
    return parts.last();
}

QVariant ComputerFromUserField::userValue(const PerUserExpressionData& user) const
{
    return user.userDirectoryNames;
}

QVariant Inventory9xField::transformValueForEvaluation(const QVariant&, const ExpressionEvaluationData&,
                                                       const PerUserExpressionData&) const
{
    return false;
}

QVariant Inventory9xField::userValue(const PerUserExpressionData& user) const
{
    return user.clientName;
}

QVariant LDComputerField::userValue(const PerUserExpressionData& user) const
{
    return user.computerDirectoryNames;
}

IOSDeviceTypeField::IOSDeviceTypeField()
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("QObject", text, "IOSDeviceTypeField"); };
    addOption(1, QStringLiteral("ipad"), tr("iPad"), Option::Visible);
    addOption(2, QStringLiteral("ipod"), tr("iPod"), Option::Visible);
    addOption(3, QStringLiteral("iphone"), tr("iPhone"), Option::Visible);
    addOption(4, QStringLiteral("any_ios"), tr("Any iOS Device"), Option::Visible);
}

QVariant IOSDeviceTypeField::transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData&,
                                                         const PerUserExpressionData&) const
{
    const int type = value.toInt();
    if (type >= 1 && type <= 3)
        return QStringList{QString::number(type)};
    if (type == 4)
        return QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    return QStringList();
}

QVariant IOSDeviceTypeField::userValue(const PerUserExpressionData& user) const
{
    if (!user.iosDeviceTypeKnown)
        return false;
    return QString::number(user.iosDeviceType);
}

QVariant IntegratedInventoryField::transformValueForEvaluation(const QVariant& value,
                                                               const ExpressionEvaluationData& data,
                                                               const PerUserExpressionData&) const
{
    const auto it = data.inventoryQueryResults.find(HashTaggedJsonQuery(value.toMap()));
    if (it == data.inventoryQueryResults.end())
        return {};
    return QVariant::fromValue(it->second);
}

QVariant IntegratedInventoryField::userValue(const PerUserExpressionData& user) const
{
    return user.clientId.toVariant();
}
