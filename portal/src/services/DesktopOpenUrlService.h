#pragma once
// OpenUrlService over the desktop's URL opener; tests hand in a facility of their own.

#include "portal/src/services/OpenUrlService.h"

#include <QUrl>

#include <functional>

class DesktopOpenUrlService : public OpenUrlService {
public:
    // True when the URL was handed to an application.
    using Facility = std::function<bool(const QUrl& url)>;

    DesktopOpenUrlService();
    explicit DesktopOpenUrlService(Facility facility) : m_facility(std::move(facility)) {}

    void openUrl(const QString& url, Completion<NoValue> done) override;

private:
    Facility m_facility;
};
