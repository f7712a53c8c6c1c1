/*
 * Turns an environment variable into a switch; when it is unset or holds other text, such as
 * "yes", the result is false.
 */
#include "core/platform/FeatureToggle.h"

#include "core/foundation/Logger.h"

#include <QString>

bool FeatureToggle::cloudImagingEnabled()
{
    const QString value = qEnvironmentVariable("CLOUD_IMAGING_ENABLED");
    const bool enabled = value == QLatin1String("1") || value.toLower() == QLatin1String("true");
    if (enabled)
        LOG_DEBUG("Cloud Imaging is enabled.");
    return enabled;
}
