#pragma once
// Builds (or finds) one metric family in the process-wide registry, with the constant label
// "namespace" set to the controller's namespace at the time the builder is made. Build one at
// each update site:
//
//     Monitoring::Builder<Monitoring::Counter> builder("connection_error_total");
//     builder.Help("error while creating socket connection");
//     Monitoring::Counter(builder.create().Add({{"error", text}})).increment();
//
// Safe to use from any thread.

#include "core/services/monitoring/Controller.h"
#include "core/services/monitoring/Counter.h"
#include "core/services/monitoring/Gauge.h"

#include <prometheus/family.h>
#include <prometheus/registry.h>

#include <map>
#include <mutex>
#include <string>

namespace Monitoring {

template <typename Wrapper>
class Builder : public prometheus::detail::Builder<typename Wrapper::LibraryType> {
    using LibraryType = typename Wrapper::LibraryType;
    using Base = prometheus::detail::Builder<LibraryType>;

public:
    explicit Builder(const std::string& name)
        : name_(name), constantLabels_{{"namespace", Controller::getNamespace()}}
    {
        Base::Name(name);
    }

    Builder& Help(const std::string& text)
    {
        Base::Help(text);
        return *this;
    }

    // The family of this name, registered on the first call. A family keeps the namespace it
    // was first registered with: a later builder made under another namespace (metrics counted
    // before monitoring was switched on) gets the same family rather than the library's
    // "different constant labels" exception. A name already used for another metric type
    // throws std::invalid_argument.
    prometheus::Family<LibraryType>& create()
    {
        static std::mutex mutex;
        static std::map<std::string, prometheus::Family<LibraryType>*> families;
        std::lock_guard<std::mutex> lock(mutex);
        auto found = families.find(name_);
        if (found != families.end())
            return *found->second;
        Base::Labels(constantLabels_);
        prometheus::Family<LibraryType>& family = Base::Register(*Controller::getRegistry());
        families.emplace(name_, &family);
        return family;
    }

private:
    std::string name_;
    prometheus::Labels constantLabels_;
};

} // namespace Monitoring
