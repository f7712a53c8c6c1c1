#pragma once
// The registry of one operator kind (ExpressionOperator or LogicalOperator): number, wire name,
// translated display name and a factory per operator class.
// Written only by the registrars during static initialisation (SmartGroupRegistrars.cpp), before
// any thread starts, and only read afterwards: no lock.

#include "admin/smartgroup/RuleOperator.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <climits>
#include <cstdio>
#include <exception>
#include <functional>
#include <type_traits>

template <typename T>
class RuleOperatorRegistry {
public:
    struct Info {
        typename T::Type type = typename T::Type(0);
        QString name;
        QString displayName;
        std::function<T*()> factory;
    };

    // Defined beside the registrars (SmartGroupRegistrars.cpp), so that every user of a registry
    // links the objects that fill it.
    static QMap<typename T::Type, Info>& operatorMap();
    static QMap<QString, Info>& operatorNameMap();

    template <typename C>
    static void registerOperator(typename T::Type type, const QString& name, const QString& displayName)
    {
        try {
            Info info{type, name, displayName, [] { return static_cast<T*>(new C()); }};
            operatorMap().insert(type, info);
            operatorNameMap().insert(name, info);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "FAILED to register type %s %s\n", name.toLocal8Bit().constData(), e.what());
        }
    }

    // A new operator owned by the caller; null for an unregistered number.
    static T* createOperator(typename T::Type type)
    {
        const auto it = operatorMap().constFind(type);
        if (it == operatorMap().constEnd() || !it->factory)
            return nullptr;
        T* op = it->factory();
        op->setType(type);
        return op;
    }

    static QString operatorName(typename T::Type type) { return operatorMap().value(type).name; }
    static QString operatorDisplayName(typename T::Type type) { return operatorMap().value(type).displayName; }

    // Exact, case-sensitive; 0 with *ok false for an unknown name (0 is also a real number).
    static typename T::Type operatorTypeFromName(const QString& name, bool* ok = nullptr)
    {
        const Info info = operatorNameMap().value(name);
        if (ok)
            *ok = !info.name.isEmpty();
        return info.type;
    }

    template <typename I>
    static bool isKnownOperatorType(I number)
    {
        static_assert(std::is_integral_v<I>);
        if constexpr (std::is_signed_v<I>) {
            if (number < 0)
                return false;
        }
        if (static_cast<unsigned long long>(number) > static_cast<unsigned long long>(INT_MAX))
            return false;
        return operatorMap().contains(static_cast<typename T::Type>(number));
    }
};

extern template class RuleOperatorRegistry<ExpressionOperator>;
extern template class RuleOperatorRegistry<LogicalOperator>;
