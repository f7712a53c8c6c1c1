#pragma once
// One criterion of the catalogue: a value (absent at the start) whose every set calls the
// subscribers, and the variant with a set of available options.

#include "portal/src/utils/SubscribersUtils.h"

#include <QList>
#include <QString>

#include <optional>

template <typename T>
class Filter : public SubscribersUtils {
public:
    const std::optional<T>& value() const { return m_value; }
    // Calls the subscribers also when the value did not change.
    void set(std::optional<T> value)
    {
        m_value = std::move(value);
        callAllSubscribers();
    }
    void reset() { set(std::nullopt); }
    bool isNotEmpty() const
    {
        if constexpr (std::is_same_v<T, QString>)
            return m_value.has_value() && !m_value->isEmpty();
        else
            return m_value.has_value();
    }

private:
    std::optional<T> m_value;
};

template <typename T>
class FilterWithOptions : public Filter<T> {
public:
    const QList<T>& availableOptions() const { return m_options; }
    void addAvailableOption(const T& option)
    {
        if (!m_options.contains(option))
            m_options.append(option);
    }
    void resetAvailableOptions() { m_options.clear(); }
    // An absent value counts as unavailable, so the subscribers are called then too.
    void resetIfUnavailable()
    {
        if (!this->value() || !m_options.contains(*this->value()))
            this->reset();
    }

private:
    QList<T> m_options;
};
