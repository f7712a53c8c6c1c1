/*
 * Supplies both sides of a comparison for each kind of field: userValue() reads the client's side
 * from its record, and transformValueForEvaluation() turns the rule's stored value into a form
 * that can be compared with it. The two sides have to agree in form, which is why platform and
 * device numbers become decimal texts on both. Several fields return the boolean false in place of
 * a text when the client's value is not known.
 */
#include "admin/smartgroup/ExpressionFields.h"

#include "admin/HashTaggedJsonQuery.h"
#include "admin/smartgroup/ExpressionEvaluationData.h"
#include "core/foundation/PlatformTools.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Is stands first because the first allowed operator is the default of a new rule.
const QList<ExpressionOperator::Type> kTextMatchOperators{ExpressionOperator::Is, ExpressionOperator::Contains,
                                                          ExpressionOperator::Begins, ExpressionOperator::Ends};

// Writes each constant as decimal digits, the form ClientOSPlatformField::userValue() gives: 87
// becomes "87", not the character with that code.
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
    // Each option carries the constant as a number, as a one-character text and as a description.
    // Obsolete platforms are still added, but hidden.
    for (const PlatformTools::SmartGroupPlatform& platform : PlatformTools::getSmartGroupDescriptionAndPlatformList()) {
        addOption(QVariant(int(platform.constant)), QString(QChar(char16_t(platform.constant))), platform.description,
                  platform.isObsolete ? Option::Hidden : Option::Visible);
    }
}

namespace {

// The expansion of a family constant; built once, shared by every evaluation.
QStringList platformFamily(quint8 c)
{
    QStringList constants;
    if (c == PlatformTools::windows()) {
        appendConstants(constants, PlatformTools::getWinPlatformConstants());
    } else {
        // These are two separate tests because mac() has to pass both: it collects the PowerPC
        // constants and then the Intel ones, while macPPC() and macIntel() each collect one set.
        if (c == PlatformTools::mac() || c == PlatformTools::macPPC())
            appendConstants(constants, PlatformTools::getMacPPCPlatformConstants());
        if (c == PlatformTools::mac() || c == PlatformTools::macIntel())
            appendConstants(constants, PlatformTools::getMacIntelPlatformConstants());
    }
    return constants;
}

} // namespace

QVariant ClientOSPlatformField::transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData&,
                                                            const PerUserExpressionData&) const
{
    // The expansions are made on the first call and then returned as shared copies, so judging
    // many clients does not rebuild the lists.
    static const QVariant windows = platformFamily(PlatformTools::windows());
    static const QVariant mac = platformFamily(PlatformTools::mac());
    static const QVariant intel = platformFamily(PlatformTools::macIntel());
    static const QVariant ppc = platformFamily(PlatformTools::macPPC());
    static const QVariant silicon = QStringList();
    const quint8 c = static_cast<quint8>(value.toInt() & 0xff);
    if (c == PlatformTools::windows())
        return windows;
    if (c == PlatformTools::mac())
        return mac;
    if (c == PlatformTools::macIntel())
        return intel;
    if (c == PlatformTools::macPPC())
        return ppc;
    if (c == PlatformTools::macSilicon())
        return silicon;
    // A constant that stands for no family becomes a list of one, so the rule side is a list of
    // texts in every case: 87 gives {"87"}.
    return QStringList{value.toString()};
}

QVariant ClientOSPlatformField::userValue(const PerUserExpressionData& user) const
{
    // The flag decides, not the number, since platform is also 0 when nothing was filled in.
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
    // Wider than the base check, which admits only the field's own data type.
    return type == ExpressionDataType::String || type == ExpressionDataType::Ip;
}

QVariant ClientIPSubnetField::userValue(const PerUserExpressionData& user) const
{
    if (user.ipAddress.isNull())
        return false;
    const QString text = user.ipAddress.toString();
    // An address without dots (IPv6) has no such part: like an unknown address.
    const std::optional<QStringView> subnet = subnetOf(text);
    if (!subnet)
        return false;
    // The view points into the local text, so it has to be copied into a string of its own before
    // returning.
    return subnet->toString();
}

std::optional<QStringView> ClientIPSubnetField::subnetOf(QStringView address)
{
    qsizetype end = address.size();
    QStringView parts[2];
    int found = 0;
    // The test end > 0 also keeps the search position below from becoming -1, which Qt would take
    // as the last character.
    while (end > 0 && found < 2) {
        const qsizetype dot = address.lastIndexOf(QLatin1Char('.'), end - 1);
        const qsizetype start = dot + 1;
        // An empty piece is skipped and not counted, so "5..20" still gives "5".
        if (end > start)
            parts[found++] = address.mid(start, end - start);
        // The dot becomes the new exclusive end, so the next search starts to its left; without a
        // dot the text is used up and the loop stops.
        end = dot < 0 ? 0 : dot;
    }
    if (found < 2)
        return std::nullopt;
    return parts[1];
}

QVariant ComputerFromUserField::userValue(const PerUserExpressionData& user) const
{
    return user.userDirectoryNames;
}

QVariant Inventory9xField::transformValueForEvaluation(const QVariant&, const ExpressionEvaluationData&,
                                                       const PerUserExpressionData&) const
{
    // The rule side is this constant whatever the rule stores; neither the stored value nor the
    // query results are read.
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
    // Literal calls, so lupdate files the texts under the context and disambiguation asked for.
    addOption(1, QStringLiteral("ipad"), QCoreApplication::translate("QObject", "iPad", "IOSDeviceTypeField"),
              Option::Visible);
    addOption(2, QStringLiteral("ipod"), QCoreApplication::translate("QObject", "iPod", "IOSDeviceTypeField"),
              Option::Visible);
    addOption(3, QStringLiteral("iphone"), QCoreApplication::translate("QObject", "iPhone", "IOSDeviceTypeField"),
              Option::Visible);
    // Number 4 exists on the rule side only; transformValueForEvaluation() expands it into the
    // three device numbers.
    addOption(4, QStringLiteral("any_ios"),
              QCoreApplication::translate("QObject", "Any iOS Device", "IOSDeviceTypeField"), Option::Visible);
}

QVariant IOSDeviceTypeField::transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData&,
                                                         const PerUserExpressionData&) const
{
    // Indexed by the stored number, so the order matters. A rule storing 4 gets {"1", "2", "3"},
    // which holds the "2" of a client with an iPod; a rule storing 1 gets {"1"}, which does not.
    static const QVariant lists[] = {QStringList(), QStringList{QStringLiteral("1")}, QStringList{QStringLiteral("2")},
                                     QStringList{QStringLiteral("3")},
                                     QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}};
    const int type = value.toInt();
    // toInt() gives 0 for a value that is no number, so that case and numbers outside 1 to 4 end
    // at the empty list.
    return type >= 1 && type <= 4 ? lists[type] : lists[0];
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
    // The stored query itself is the key, so the results must have been filled in under an equal
    // query before evaluation starts.
    const auto it = data.inventoryQueryResults.find(HashTaggedJsonQuery(value.toMap()));
    // An invalid variant marks a query without a recorded result, as distinct from the empty list
    // of a query that returned no client.
    if (it == data.inventoryQueryResults.end())
        return {};
    return QVariant::fromValue(it->second);
}

QVariant IntegratedInventoryField::userValue(const PerUserExpressionData& user) const
{
    // The id to look for in the list from transformValueForEvaluation(); that list has to stay
    // sorted by id, because the search halves it.
    return user.clientId.toVariant();
}
