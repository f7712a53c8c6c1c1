#pragma once
// A JSON array of objects as a vector of records of one class, held by value.

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

template <typename T>
class JsonObjectList : public std::vector<T> {
public:
    using std::vector<T>::vector;
    JsonObjectList() = default;

    // Each element's map, in order; an empty list gives an empty (valid) list.
    QVariantList toVariant() const
    {
        QVariantList list;
        list.reserve(qsizetype(this->size()));
        for (const T& element : *this) {
            // Records share their map; value types of the administration model convert.
            if constexpr (requires { element.m_data; })
                list.append(QVariant(element.m_data));
            else
                list.append(QVariant(element.toVariant()));
        }
        return list;
    }

    // One record per entry, in order; an entry that is not a map gives an empty record.
    static JsonObjectList fromVariant(const QVariantList& list)
    {
        JsonObjectList result;
        result.reserve(std::size_t(list.size()));
        for (const QVariant& entry : list)
            result.push_back(T::fromVariant(entry.toMap()));
        return result;
    }
};
