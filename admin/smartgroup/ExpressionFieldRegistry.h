#pragma once
// Field number to wire name (the "source" of a stored rule), translated display name, hidden
// flag and factory. Written only by the registrars during static initialisation
// (SmartGroupRegistrars.cpp), before any thread starts, and only read afterwards: no lock.

#include "admin/smartgroup/ExpressionField.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <climits>
#include <cstdio>
#include <exception>
#include <functional>
#include <type_traits>
#include <unordered_set>

class ExpressionFieldRegistry {
public:
    struct Info {
        QString name;
        QString displayName;
        bool hidden = false;
        std::function<ExpressionField*()> factory;
    };

    // Defined beside the registrars (SmartGroupRegistrars.cpp), so that every user of the registry
    // links the objects that fill it.
    static QMap<ExpressionField::Type, Info>& fieldMap();

    template <typename C>
    static void registerField(ExpressionField::Type type, const QString& name, const QString& displayName,
                              bool hidden)
    {
        try {
            fieldMap().insert(type, Info{name, displayName, hidden, [] { return static_cast<ExpressionField*>(new C()); }});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "FAILED to register type %s %s\n", name.toLocal8Bit().constData(), e.what());
        }
    }

    // A new field owned by the caller; null for an unregistered number.
    static ExpressionField* createField(ExpressionField::Type type);
    static QString name(ExpressionField::Type type);
    static QString displayName(ExpressionField::Type type);
    // Every field not marked hidden, by number.
    static QMap<ExpressionField::Type, QString> fieldsAndDisplayNames();
    // Exact, case-sensitive; hidden fields are found too; 0 with *ok false when unknown.
    static ExpressionField::Type fieldTypeFromName(const QString& name, bool* ok = nullptr);

    template <typename I>
    static bool isKnownFieldType(I number)
    {
        static_assert(std::is_integral_v<I>);
        if constexpr (std::is_signed_v<I>) {
            if (number < 0)
                return false;
        }
        if (static_cast<unsigned long long>(number) > static_cast<unsigned long long>(INT_MAX))
            return false;
        return fieldMap().contains(static_cast<ExpressionField::Type>(number));
    }
};

// The ten field types 0 to 9.
std::unordered_set<ExpressionField::Type> s_smartGroupFields();
